#pragma once

#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QTimer;

namespace varnex::platform {
class PointerCatcher;
}

namespace varnex::ui {

class StockMarks;
class TickerLabel;

// The floating ticker: borderless, only the digits show, and they and a few pixels about them
// catch the mouse. A left drag moves it, a right click opens the menu.
class TickerWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 629;
    static constexpr int DesignHeight = 107;
    // The height for a code list: lines (blank ones included) x points x 2 + 10.
    static int HeightFor(int codeLines, int fontPoints) { return codeLines * fontPoints * 2 + 10; }

    explicit TickerWindow(QWidget* parent = nullptr);

    // The menu the digits open; it belongs to the tray icon.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }
    // What time it is when rows are drawn: a US line's trade outside its session shows only then.
    using Clock = std::function<engine::market::Instant()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The records of the lines shown, in order.
    const std::vector<engine::QuoteLine>& Lines() const { return m_lines; }
    const engine::TickerSettings& Settings() const { return m_settings; }
    // The height of one line of digits.
    int LineSpacing() const;
    // Where the digits are, in the window's coordinates: what shows of it.
    QRect DigitsRect() const;
    // The first showing: off the taskbar, at this top-left corner, visible.
    void ShowAt(const QPoint& topLeft);
    // Shown again where it was, after hide().
    void Reveal();

    bool IsStayOnTop() const;

public slots:
    // The stocks' records, one line each: their digits, names, colours and marks.
    void ShowLines(const std::vector<engine::QuoteLine>& lines);
    // Stay-on-top, the colour choice and the outline at once; the text size with the next layout.
    // Applies at once what changed: the layer, the outline, the size, the rows.
    void ApplySettings(const engine::TickerSettings& settings,
                       const engine::SettingChanges& changed = engine::SettingChanges::All());
    // Sets the text size in force and sizes the window for this many code lines (and the extra
    // line, when there is one); the top edge stays.
    void SetLayout(int codeLines);
    // One more line under the stocks' (the holdings' P/L of the day), coloured by its direction as
    // a stock's line is; empty: none.
    void SetExtraLine(const QString& text, int direction);
    // Stale digits are drawn grey, all of them or the lines of the markets given; the tooltip says
    // since when they are, and why.
    void ShowState(bool stale, const QString& toolTip, const QList<const engine::Market*>& staleMarkets = {});
    // The stock's line is drawn inverted until the digits are clicked or a minute has passed,
    // so that an alert is not missed.
    void MarkStock(const QString& code);

signals:
    // The user's regional settings changed (the decimal separator may have).
    void LocaleChanged();
    // The interface's language changed: the texts made for the ticker are to be made again.
    void LanguageChanged();
    // New lines are shown: the stock under a resting pointer may be another now.
    void LinesChanged();
    // The digits' extent changed (more prices, a wider number, another size): where they stand is
    // judged again.
    void DigitsExtentChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Flips only the stacking flag: the native window is neither rebuilt nor moved.
    void SetStayOnTop(bool onTop);
    void OpenMenuAt(const QPoint& globalPos);
    void UpdateMask();
    void FollowCompositor(bool smooth);
    void ShowOffTheTaskbar();
    void AskToShowAgain();
    void UpdateMarks();
    // The rows of the records, the extra line, the settings and the state into the label.
    void ShowRows();
    // As wide as the design, or as the longest line when that is wider.
    void FitWidth();
    void Resize(const QSize& size);

    TickerLabel* m_tickerLabel = nullptr;
    QTimer* m_showingWatch = nullptr;
    int m_showingRequests = 0;
    QMenu* m_contextMenu = nullptr;
    Clock m_clock;
    bool m_stale = false;
    // How far beside a stroke a press still reaches the ticker, in the window's units; the catcher
    // reaches that far past the window's edges in device pixels, at any display scale up to four.
    static constexpr int PointerReach = 4;
    static constexpr int CatcherMargin = 4 * PointerReach;
    platform::PointerCatcher* m_pointerCatcher = nullptr;
    QRect m_digitsExtent; // the shape's bounding rectangle as last set
    // A drag with the left button: where the pointer and the window were when it went down.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_dragFrom;
    QPoint m_dragStart;
    QString m_extraLine;
    int m_extraDirection = 0;
    int m_codeLines = 0;
    QList<const engine::Market*> m_staleMarkets;
    engine::TickerSettings m_settings;
    std::vector<engine::QuoteLine> m_lines;
    StockMarks* m_marks = nullptr;
};

} // namespace varnex::ui
