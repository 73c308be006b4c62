#pragma once

#include "platform/Commands.h"

#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace varnex::ui {

// The notification-area icon and the menu it shares with the digits: each command that has a
// label, in the order of the command table. A left click on the icon shows a hidden ticker and
// brings it forward.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu* Menu() const { return m_menu; }
    void Show();
    // A note under the program's title in the icon's tooltip; empty: the title alone.
    void SetToolTipNote(const QString& note);
    // The digits' state under the program's name: since when they are current, or why not.
    void SetState(const QString& state);
    // A message from the icon, where a tray shows it; false where there is none.
    bool ShowMessage(const QString& title, const QString& body);

signals:
    // A menu item chosen.
    void Chosen(platform::Command command);
    // A left click on the icon.
    void Clicked();

protected:
    // The menu's words follow the language.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateToolTip();
    void RewordMenu();

    QString m_state;
    QString m_note;
    QMenu* m_menu = nullptr; // owned; a menu cannot be a QObject child of a non-widget
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace varnex::ui
