#pragma once

#include "engine/Settings.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QWidget>

class QMenu;
class QTimer;

namespace varnex::ui {

class TickerLabel;

// Registers the icon and logo compiled into this library.
void EnsureResources();

// The program's icon, in all its sizes.
QIcon ApplicationIcon();

// The floating ticker: borderless, only the digits show and only they catch the mouse. A left
// drag moves it, a right click opens the menu.
class TickerWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 629;
    static constexpr int DesignHeight = 107;

    explicit TickerWindow(QWidget* parent = nullptr);

    // The menu the digits open; it belongs to the tray icon.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }
    // The first showing: off the taskbar, centred on the desktop, visible.
    void ShowCentred();

    bool IsStayOnTop() const;
    bool IsShownStale() const { return m_stale; }
    // True while the text is drawn with soft edges, a compositor running.
    bool IsSmooth() const;
    QString TickerText() const;
    int FontPoints() const;

public slots:
    // The bytes of the ticker text, in the system's 8-bit code page, and each line's direction
    // (+1 up, -1 down, 0 neither) for the colours that follow it.
    void ShowTickerText(const QByteArray& text, const QList<int>& directions);
    // The colour choice and the outline.
    void SetLook(engine::TextColour colour, bool outline);
    // Sets the text size and sizes the window for this many code lines; the top edge stays.
    void SetLayout(int codeLines, int fontPoints);
    // Flips only the stacking flag: the native window is neither rebuilt nor moved.
    void SetStayOnTop(bool onTop);
    // Stale digits are drawn grey; the tooltip says since when they are, and why.
    void ShowState(bool stale, const QString& toolTip);

signals:
    // The user's regional settings changed (the decimal separator may have).
    void LocaleChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OpenMenuAt(const QPoint& globalPos);
    void UpdateMask();
    void UpdateColors();
    void FollowCompositor();
    void ShowOffTheTaskbar();
    void AskToShowAgain();

    TickerLabel* m_tickerLabel = nullptr;
    QTimer* m_showingWatch = nullptr;
    int m_showingRequests = 0;
    QMenu* m_contextMenu = nullptr;
    bool m_stale = false;
    engine::TextColour m_colour = engine::TextColour::Black;
    bool m_outline = false;
    QList<int> m_directions;
};

} // namespace varnex::ui
