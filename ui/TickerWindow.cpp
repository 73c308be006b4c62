#include "ui/TickerWindow.h"

#include "ui/Colours.h"
#include "ui/InkRegion.h"
#include "ui/StockMarks.h"
#include "ui/TickerLabel.h"

#include "platform/CompositorWatch.h"
#include "platform/PointerCatcher.h"
#include "platform/Desktop.h"
#include "varnex/BuildConfig.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace varnex::ui {

TickerWindow::TickerWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("tickerWindow"));
    setWindowTitle(QString::fromUtf8(config::TickerWindowTitle.data(), qsizetype(config::TickerWindowTitle.size())));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(DesignWidth, DesignHeight);

    m_tickerLabel = new TickerLabel(this);
    m_tickerLabel->setObjectName(QStringLiteral("tickerLabel"));
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    // Crisp pixels: every drawn pixel is text and part of the window's shape.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPointSize(10);
    m_tickerLabel->setFont(font);
    m_tickerLabel->setGeometry(rect());

    // The ticker is almost never the active window; its tooltip must show all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The native window exists from the start, so stay-on-top only ever flips its flag.
    winId();
    UpdateMask();

    // The strokes alone are hard to hit: the pixels a little beside them take the pointer too.
    m_pointerCatcher = new platform::PointerCatcher(*this, CatcherMargin);

    // A compositor may come and go while the ticker runs.
    auto* compositor = new platform::CompositorWatch(this);
    connect(compositor, &platform::CompositorWatch::Changed, this, &TickerWindow::FollowCompositor);
    FollowCompositor(compositor->Running());

    // A showing that has not reached the screen soon after is asked for again.
    m_showingWatch = new QTimer(this);
    m_showingWatch->setObjectName(QStringLiteral("showingWatch"));
    m_showingWatch->setSingleShot(true);
    m_showingWatch->setInterval(2000);
    connect(m_showingWatch, &QTimer::timeout, this, &TickerWindow::AskToShowAgain);

    m_marks = new StockMarks(this);
    connect(m_marks, &StockMarks::Changed, this, &TickerWindow::UpdateMarks);
}

void TickerWindow::MarkStock(const QString& code)
{
    m_marks->Mark(code);
}

void TickerWindow::UpdateMarks()
{
    ShowRows();
}

void TickerWindow::FollowCompositor(bool smooth)
{
    if (smooth == m_tickerLabel->IsSmooth())
        return;
    m_tickerLabel->SetSmooth(smooth);
    UpdateMask();
}

void TickerWindow::ShowAt(const QPoint& topLeft)
{
    move(topLeft);
    ShowOffTheTaskbar();
    m_showingRequests = 1;
    m_showingWatch->start();
}

void TickerWindow::Reveal()
{
    if (!isVisible())
        ShowOffTheTaskbar();
}

void TickerWindow::ShowOffTheTaskbar()
{
    platform::KeepOffTaskbar(this);
    show();
    // Once more for the window that shows: setting stay-on-top before the first showing makes the
    // native window anew, without the hint given to the old one.
    platform::KeepOffTaskbar(this);
}

void TickerWindow::AskToShowAgain()
{
    // A window manager that ends or is replaced while it holds the request to show the window (as
    // at the start of a session) takes the request with it, and the one after it never learns of
    // it: the ticker would stay unseen. Withdraw the window and ask again, a few times.
    constexpr int MostRequests = 5;
    const QWindow* window = windowHandle();
    if (!isVisible() || !window || window->isExposed() || m_showingRequests >= MostRequests)
        return;
    ++m_showingRequests;
    hide();
    ShowOffTheTaskbar();
    m_showingWatch->start();
}

bool TickerWindow::IsStayOnTop() const
{
    const QWindow* window = windowHandle();
    return window && window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void TickerWindow::ShowRows()
{
    RowState state;
    state.settings = m_settings;
    state.stale = m_stale;
    state.staleMarkets = m_staleMarkets;
    state.marked = [this](const std::string& code) {
        return m_marks->IsMarked(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())).toLower());
    };
    state.extraLine = m_extraLine;
    state.extraDirection = m_extraDirection;
    if (m_clock)
        state.now = m_clock();
    if (!m_tickerLabel->SetRows(RowsFor(m_lines, state)))
        return;
    FitWidth();
    UpdateMask();
}

void TickerWindow::SetExtraLine(const QString& text, int direction)
{
    if (text == m_extraLine && direction == m_extraDirection)
        return;
    const bool linesChanged = text.isEmpty() != m_extraLine.isEmpty();
    m_extraLine = text;
    m_extraDirection = direction;
    ShowRows();
    if (linesChanged)
        SetLayout(m_codeLines);
}

void TickerWindow::ShowLines(const std::vector<engine::QuoteLine>& lines)
{
    m_lines = lines;
    ShowRows();
    emit LinesChanged();
}

void TickerWindow::FitWidth()
{
    const int width = std::max(DesignWidth, m_tickerLabel->TextWidth());
    if (width != this->width())
        Resize(QSize(width, height()));
}

void TickerWindow::Resize(const QSize& size)
{
    if (size == this->size())
        return;
    // The top-left corner stays where the ticker knows it to be. A plain resize asks the window
    // system for the new size at the native window's last known place, which a window manager
    // that has just reparented or moved it may not have reported yet: the ticker would jump.
    setGeometry(QRect(geometry().topLeft(), size));
}

QRect TickerWindow::DigitsRect() const
{
    const QRect digits = mask().boundingRect();
    return digits.isEmpty() ? rect() : digits;
}

void TickerWindow::ApplySettings(const engine::TickerSettings& settings, const engine::SettingChanges& changed)
{
    using engine::SettingId;
    const bool sizeChanged = changed.Has(SettingId::Size) && settings.size != m_settings.size;
    m_settings = settings;
    if (changed.Has(SettingId::StayOnTop))
        SetStayOnTop(settings.stayOnTop);
    // White around dark text, black around white.
    if (changed.HasAny(SettingId::Outline, SettingId::Colour))
        m_tickerLabel->SetOutline(m_settings.outline ? ColoursOf(m_settings.colour).outline : QColor());
    // A size chosen shows at once, not with the next refresh (which may be in flight for a while).
    if (sizeChanged && m_codeLines > 0)
        SetLayout(m_codeLines);
    if (changed.HasAny(SettingId::Size, SettingId::Colour, SettingId::Outline, SettingId::ShowNames,
                       SettingId::ShowDayProfit, SettingId::ShowExtendedHours)) {
        ShowRows();
        UpdateMask();
    }
}

void TickerWindow::SetLayout(int codeLines)
{
    m_codeLines = codeLines;
    if (!m_extraLine.isEmpty())
        ++codeLines;
    const int fontPoints = engine::FontSizePoints(m_settings.size);
    if (m_tickerLabel->font().pointSize() != fontPoints) {
        QFont font = m_tickerLabel->font();
        font.setPointSize(fontPoints);
        m_tickerLabel->setFont(font);
    }
    Resize(QSize(std::max(DesignWidth, m_tickerLabel->TextWidth()), HeightFor(codeLines, fontPoints)));
    UpdateMask();
}

void TickerWindow::SetStayOnTop(bool onTop)
{
    // On the native window itself: changing the widget's flags would rebuild (and hide) the window.
    QWindow* window = windowHandle();
    if (window && window->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void TickerWindow::ShowState(bool stale, const QString& toolTip, const QList<const engine::Market*>& staleMarkets)
{
    m_stale = stale;
    m_staleMarkets = staleMarkets;
    ShowRows();
    setToolTip(toolTip);
}

void TickerWindow::UpdateMask()
{
    // The text drawn once at the window's scale, and once more at the device's when that differs.
    const QImage ink = m_tickerLabel->Ink(1);
    QRegion region = InkRegion(ink);
    // An empty region would mean no shape at all, the whole window showing: keep one pixel instead.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    // With soft edges the region holds every pixel with any ink, so the compositor can blend the
    // edges; the shape stays a bounding one, which window managers carry over to their frames
    // (an input-only shape on the ticker alone leaves the frame catching clicks beside the digits).
    setMask(region);
    if (region.boundingRect() != m_digitsExtent) {
        m_digitsExtent = region.boundingRect();
        emit DigitsExtentChanged();
    }
    // At a display scale other than 1 the text is drawn at the device's resolution: the shape is
    // given in exactly those pixels, over the one Qt scales from the window's units.
    const qreal ratio = devicePixelRatioF();
    const QImage deviceInk = ratio != 1 ? m_tickerLabel->Ink(ratio) : ink;
    if (ratio != 1 && isVisible())
        platform::SetDeviceShape(this, InkRegion(deviceInk));
    if (m_pointerCatcher && m_pointerCatcher->Active()) {
        const int reach = std::min(CatcherMargin, int(std::lround(PointerReach * ratio)));
        m_pointerCatcher->SetRegion(InkRegion(deviceInk, reach));
    }
}

void TickerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the toolkit has given the shown window its own shape.
    QTimer::singleShot(0, this, &TickerWindow::UpdateMask);
}

void TickerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_tickerLabel->setGeometry(rect());
    UpdateMask();
}

void TickerWindow::OpenMenuAt(const QPoint& globalPos)
{
    if (m_contextMenu)
        m_contextMenu->popup(globalPos);
}

int TickerWindow::LineSpacing() const
{
    return QFontMetrics(m_tickerLabel->font()).lineSpacing();
}

void TickerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    OpenMenuAt(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0)));
    event->accept();
}

void TickerWindow::mousePressEvent(QMouseEvent* event)
{
    m_marks->Clear(); // seen
    if (event->button() == Qt::LeftButton) {
        // The ticker follows the pointer itself while the button is held, and stops at its
        // release: a click, or a tap whose release comes at once, moves nothing, and no move is
        // left to a window manager that may never see its end.
        m_dragFrom = event->globalPosition().toPoint();
        m_dragStart = pos();
        m_dragging = false;
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TickerWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - m_dragFrom;
    if (!m_dragging && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    move(m_dragStart + moved);
    event->accept();
}

void TickerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TickerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        OpenMenuAt(mapToGlobal(QPoint(0, 0)));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TickerWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising is refused: the ticker stays where it is.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QTimer::singleShot(0, this, [this] { showNormal(); });
    } else if (event->type() == QEvent::LocaleChange) {
        emit LocaleChanged();
    } else if (event->type() == QEvent::LanguageChange) {
        ShowRows(); // the marks of trades outside the session, and the names
        emit LanguageChanged();
    }
    QWidget::changeEvent(event);
}

} // namespace varnex::ui
