/*
 * Runs a frameless window cut to the shape of its own text, with a tray icon, a popup menu and two
 * timers. The constructor builds the children, loads the price history and starts the timers;
 * ShowFirstTime then applies the saved settings, centres the window and shows it. Each refresh
 * hands the history and the window to the engine, which reaches the display through the
 * TickerWindow methods. Whatever changes the text, font or size must end in UpdateMask, or the
 * shape no longer fits the digits. The history is written at most once, at the latest by the
 * destructor.
 */
#include "ui/UnitMain.h"

#include "ui/TickerLabel.h"

#include "platform/Desktop.h"
#include "platform/ErrorReport.h"
#include "platform/ProgramInfo.h"
#include "varnex/BuildConfig.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

// The pictures are compiled into this static library; they must be registered before use.
static void InitUiResources()
{
    // Q_INIT_RESOURCE declares a function of the global namespace and cannot be used inside
    // another one, so this helper stands outside varnex::ui.
    Q_INIT_RESOURCE(resources);
}

namespace varnex::ui {

void EnsureResources()
{
    // The comma expression runs the registration while the static is initialised, so it happens on
    // the first call only.
    static const bool done = (InitUiResources(), true);
    (void)done;
}

QIcon ApplicationIcon()
{
    // The files below are resource paths, which can be found only once the resources are
    // registered.
    EnsureResources();
    QIcon icon;
    for (const char* file : {":/varnex/icon.png", ":/varnex/icon-64.png", ":/varnex/icon-48.png",
                             ":/varnex/icon-32.png", ":/varnex/icon-16.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

// Empty parts of the setup fall back to the build's addresses here and to the window's own HTTP
// clients in the body. The history is loaded before the timers start, so no timed refresh can run
// ahead of it.
TFormMain::TFormMain(FormMainSetup setup)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::NoDropShadowWindowHint)
    , IdHTTP1(std::make_unique<net::HttpClient>())
    , IdHTTP2(std::make_unique<net::HttpClient>())
    , m_files(std::move(setup.files))
    , m_quoteGet(std::move(setup.quoteGet))
    , m_versionGet(std::move(setup.versionGet))
    , m_quoteBaseUrl(setup.quoteBaseUrl.empty() ? std::string(config::QuoteBaseUrl) : setup.quoteBaseUrl)
    , m_versionCheckUrl(setup.versionCheckUrl.empty() ? std::string(config::VersionCheckUrl) : setup.versionCheckUrl)
{
    // The fallback captures this, so the function must not be used after the window is gone. A GET
    // given in the setup replaces it entirely.
    if (!m_quoteGet)
        m_quoteGet = [this](const std::string& url) { return IdHTTP1->Get(url); };
    if (!m_versionGet)
        m_versionGet = [this](const std::string& url) { return IdHTTP2->Get(url); };

    setWindowTitle(QStringLiteral("tr"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget is still hidden, so Qt holds back the resize event until it is shown. By then
    // Label1 exists, which resizeEvent uses without a check.
    resize(DesignWidth, DesignHeight);

    Label1 = new TickerLabel(this);
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    // Crisp pixels: every drawn pixel is text and part of the window's shape.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPointSize(10);
    Label1->setFont(font);
    Label1->setGeometry(rect());

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("刷新价格"), this, &TFormMain::N1Click);
    N4 = PopupMenu1->addAction(QStringLiteral("设置"), this, &TFormMain::N4Click);
    N3 = PopupMenu1->addAction(QStringLiteral("退出"), this, &TFormMain::N3Click);

    TrayIcon1 = new QSystemTrayIcon(ApplicationIcon(), this);
    TrayIcon1->setToolTip(platform::ProgramTitle());
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            TrayIcon1Click();
    });

    Timer = new QTimer(this);
    // Starting value in milliseconds, kept when the settings are missing or name no refresh
    // choice.
    Timer->setInterval(30000);
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);
    Timer1 = new QTimer(this);
    Timer1->setInterval(setup.versionCheckDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);

    m_decimalSeparator = platform::DecimalSeparator();
    // The native window exists from the start, so stay-on-top only ever flips its flag.
    winId();
    UpdateMask();

    platform::RunReported([this] { FormCreate(); });
    TrayIcon1->show();
    Timer->start();
    Timer1->start();
}

TFormMain::~TFormMain()
{
    // The timers and the tray icon are children, deleted by the QWidget base after this body, so
    // FormDestroy can still use them.
    FormDestroy();
}

void TFormMain::FormCreate()
{
    // Raised before the load and cleared after it: if loading throws, the flag stays true and
    // SaveHistoryOnce leaves the file alone.
    m_historyUnreadable = true;
    m_files.LoadPriceHistory(m_history);
    m_historyUnreadable = false;
}

void TFormMain::FormDestroy()
{
    Timer->stop();
    Timer1->stop();
    TrayIcon1->hide();
    SaveHistoryOnce();
}

void TFormMain::SaveHistoryOnce(bool reportErrors)
{
    if (m_historySaved)
        return;
    // Set before the write, so a save that fails is not tried again and the destructor's call
    // after an earlier save does nothing.
    m_historySaved = true;
    // A history that exists but could not be read at start stays as it is on disk: writing this
    // run's few prices over it would destroy it.
    if (m_historyUnreadable)
        return;
    if (!reportErrors) {
        try {
            m_files.SavePriceHistory(m_history);
        } catch (const std::exception&) {
            // Nowhere left to report to; the old file is untouched.
        }
        return;
    }
    platform::RunReported([this] { m_files.SavePriceHistory(m_history); });
}

void TFormMain::ShowFirstTime()
{
    platform::KeepOffTaskbar(this);
    // Settings come before centring because the refresh they end in may change the height through
    // SetTickerHeight, and the position is worked out from size().
    platform::RunReported([this] { FormShow(); });
    move(platform::CentredOnDesktop(size()));
    show();
}

void TFormMain::FormShow()
{
    ApplySettings();
}

void TFormMain::ApplySettings()
{
    if (const auto lines = m_files.LoadTickerSettings()) {
        SetStayOnTop(engine::ReadStayOnTopLine(lines->At(0)));
        if (const auto refresh = engine::ReadRefreshLine(lines->At(1)); refresh != engine::RefreshChoice::None)
            SetRefreshInterval(engine::RefreshIntervalMs(refresh));
        if (const auto size = engine::ReadSizeLine(lines->At(2)); size != engine::SizeChoice::None)
            SetTickerFontSize(engine::FontSizePoints(size));
    }
    RefreshQuotes();
}

void TFormMain::SetStayOnTop(bool onTop)
{
    // On the native window itself: changing the widget's flags would rebuild (and hide) the window.
    QWindow* window = windowHandle();
    // Without a native window this does nothing; the constructor's winId() call is what makes the
    // handle available.
    if (window && window->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TFormMain::IsStayOnTop() const
{
    const QWindow* window = windowHandle();
    return window && window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void TFormMain::SetRefreshInterval(int milliseconds)
{
    // The same interval again must not restart the count.
    if (Timer->interval() != milliseconds)
        Timer->setInterval(milliseconds);
}

void TFormMain::SetTickerFontSize(int points)
{
    QFont font = Label1->font();
    font.setPointSize(points);
    Label1->setFont(font);
    // Glyphs of another size cover other pixels, so the old mask would cut them off.
    UpdateMask();
}

int TFormMain::TickerFontSize() const
{
    return Label1->font().pointSize();
}

void TFormMain::SetTickerHeight(int pixels)
{
    // Only the height varies. A real change reaches resizeEvent, which refits the label and the
    // mask.
    resize(DesignWidth, pixels);
}

void TFormMain::ShowTickerText(const std::string& text)
{
    // The bytes are read in the system's local encoding, with the length given, so no terminating
    // zero is needed.
    Label1->SetCaption(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    UpdateMask();
}

void TFormMain::RefreshQuotes()
{
    // The window passes itself as the engine's TickerWindow. The separator goes in by value, so a
    // locale change shows from the next refresh on.
    engine::RefreshQuotes(m_history,
                          engine::RefreshContext{m_files, m_quoteGet, *this, m_quoteBaseUrl, m_decimalSeparator});
}

void TFormMain::UpdateMask()
{
    QRegion region = Label1->TextRegion();
    // An empty region would mean no shape at all, the whole window showing: keep one pixel instead.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    setMask(region);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label has to fill the new size first, since the mask is taken from its text region.
    Label1->setGeometry(rect());
    UpdateMask();
}

void TFormMain::TimerTimer()
{
    platform::RunReported([this] { RefreshQuotes(); });
}

void TFormMain::Timer1Timer()
{
    try {
        m_versionGet(m_versionCheckUrl);
    } catch (...) {
        // The version check never reports anything.
    }
    // Reached whether the GET returned or threw. QTimer repeats by default, so without this the
    // check would run again after each interval.
    Timer1->stop();
}

void TFormMain::TrayIcon1Click()
{
    platform::BringToFront({this, m_settingsForm});
}

void TFormMain::N1Click()
{
    // Both steps share one lambda: if the refresh throws, the windows are not brought forward.
    platform::RunReported([this] {
        RefreshQuotes();
        TrayIcon1Click();
    });
}

void TFormMain::N3Click()
{
    // Only announces the wish to quit; ending the program is up to whoever is connected to the
    // signal.
    emit QuitRequested();
}

void TFormMain::N4Click()
{
    // Null until SetSettingsForm has been called; the menu item then does nothing.
    if (!m_settingsForm)
        return;
    m_settingsForm->show();
    m_settingsForm->raise();
    m_settingsForm->activateWindow();
}

void TFormMain::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for by keyboard has no pointer position to go by, so it opens at the window's
    // top left corner.
    if (event->reason() == QContextMenuEvent::Mouse)
        PopupMenu1->popup(event->globalPos());
    else
        PopupMenu1->popup(mapToGlobal(QPoint(0, 0)));
    event->accept();
}

void TFormMain::mousePressEvent(QMouseEvent* event)
{
    // With no title bar to drag, a left press anywhere on the digits hands the move to the window
    // system.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Shift: Ctrl+Shift+F10 goes on to the base class.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        PopupMenu1->popup(mapToGlobal(QPoint(0, 0)));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising is refused: the ticker stays where it is.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // Put off to the next turn of the event loop, so the window is restored after this state
        // change has been handled.
        QTimer::singleShot(0, this, [this] { showNormal(); });
    } else if (event->type() == QEvent::LocaleChange) {
        m_decimalSeparator = platform::DecimalSeparator();
    }
    QWidget::changeEvent(event);
}

} // namespace varnex::ui
