#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace varnex::ui {

// The notification-area icon and the menu it shares with the digits: "刷新价格", "设置",
// "显示/隐藏", "退出". A left click on the icon shows a hidden ticker and brings it forward.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu* Menu() const { return m_menu; }
    void Show();
    void Hide();
    // A note under the program's title in the icon's tooltip; empty: the title alone.
    void SetToolTipNote(const QString& note);
    QString ToolTip() const;
    // A message from the icon, where a tray shows it; false where there is none.
    bool ShowMessage(const QString& title, const QString& body);

signals:
    void RefreshRequested();
    void SettingsRequested();
    void ToggleRequested();
    void QuitRequested();
    // A left click on the icon.
    void Clicked();

private:
    QMenu* m_menu = nullptr; // owned; a menu cannot be a QObject child of a non-widget
    QAction* m_refreshAction = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_toggleAction = nullptr;
    QAction* m_quitAction = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace varnex::ui
