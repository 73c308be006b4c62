#pragma once
// Shared pieces of the window tests: the program's objects, assembled by the program's own
// assembly, over a test folder and a GET the test controls; what the ticker draws, read from its
// pixels; and a report catcher.

#include "GatedGet.h"
#include "TempDir.h"

#include "app/TickerProgram.h"
#include "ui/Colours.h"
#include "ui/PriceChart.h"
#include "ui/TickerLabel.h"
#include "ui/TickerRows.h"
#include "ui/ViewWiring.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QSystemTrayIcon>

#include <algorithm>
#include <memory>
#include <string>

namespace varnex::testing {

// Records that the ticker shows as this text, one per CR LF-ended line "percent | price,price,";
// the records given (for their directions and codes) are filled in, more are added as needed.
inline std::vector<engine::QuoteLine> LinesReading(std::string_view text, std::vector<engine::QuoteLine> lines = {})
{
    size_t index = 0;
    for (size_t start = 0; start < text.size(); ++index) {
        const size_t end = text.find("\r\n", start);
        std::string_view line = text.substr(start, end - start);
        start = end == std::string_view::npos ? text.size() : end + 2;
        if (lines.size() <= index)
            lines.emplace_back();
        engine::QuoteLine& record = lines[index];
        if (const size_t bar = line.find(" | "); bar != std::string_view::npos) {
            record.percent = std::string(line.substr(0, bar));
            line.remove_prefix(bar + 3);
        }
        for (size_t comma; (comma = line.find(',')) != std::string_view::npos; line.remove_prefix(comma + 1))
            record.shown.emplace_back(line.substr(0, comma));
    }
    lines.resize(index);
    return lines;
}

// The error report's boxes as they show, each read and closed: their texts in order.
class ReportCatcher : public QObject
{
public:
    ReportCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~ReportCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList reports;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->icon() == QMessageBox::Critical) {
            reports << box->text();
            QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
        }
        return false;
    }
};

// The ticker's label, where its rows are drawn.
// A chart tip's text and its chart's high label, as the tip shows them.
inline QString TipText(const ui::ChartTip* tip)
{
    const QLabel* label = tip ? tip->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
}
inline QString ChartHigh(const ui::ChartTip* tip)
{
    const ui::PriceChart* chart = tip ? tip->findChild<ui::PriceChart*>() : nullptr;
    return chart ? chart->Layout().highText : QString();
}

inline const ui::TickerLabel& LabelOf(const ui::TickerWindow& ticker)
{
    return *ticker.findChild<ui::TickerLabel*>(QStringLiteral("tickerLabel"));
}

// The rows RowsFor makes of the ticker's records and settings, and under them extraLine (none
// when empty), drawn at now when given.
inline std::vector<ui::TickerRow> RowsOf(const ui::TickerWindow& ticker, const QString& extraLine = {},
                                         std::optional<engine::market::Instant> now = {})
{
    ui::RowState state;
    state.settings = ticker.Settings();
    state.extraLine = extraLine;
    state.now = now;
    return ui::RowsFor(ticker.Lines(), state);
}

// The outline the ticker's settings draw around its text; invalid: none.
inline QColor OutlineOf(const ui::TickerWindow& ticker)
{
    return ticker.Settings().outline ? ui::ColoursOf(ticker.Settings().colour).outline : QColor();
}

// Whether the ticker draws exactly RowsOf(ticker, extraLine): its text covers the pixels a label
// of its font, size and outline covers with those rows, whatever their colours.
inline bool DrawsRows(const ui::TickerWindow& ticker, const QString& extraLine = {},
                      std::optional<engine::market::Instant> now = {})
{
    const ui::TickerLabel& label = LabelOf(ticker);
    ui::TickerLabel expected;
    expected.setFont(label.font());
    expected.resize(label.size());
    expected.SetOutline(OutlineOf(ticker));
    expected.SetRows(RowsOf(ticker, extraLine, now));
    const QImage drawn = label.Ink(1);
    const QImage wanted = expected.Ink(1);
    if (drawn.size() != wanted.size())
        return false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) != qAlpha(wanted.pixel(x, y)))
                return false;
    return true;
}

// Said in place of what the ticker shows when it draws rows other than its records'.
inline const QString OtherRowsDrawn = QStringLiteral("(other rows drawn)");

// The stocks' texts the ticker draws, each ended by CR LF, with no line under them.
inline QString TickerText(const ui::TickerWindow& ticker)
{
    if (!DrawsRows(ticker))
        return OtherRowsDrawn;
    QString text;
    for (const ui::TickerRow& row : RowsOf(ticker))
        text += row.text + QLatin1String("\r\n");
    return text;
}

// The names the ticker draws before the stocks' texts; none when no row has one.
inline QStringList TickerNames(const ui::TickerWindow& ticker)
{
    if (!DrawsRows(ticker))
        return {OtherRowsDrawn};
    QStringList names;
    for (const ui::TickerRow& row : RowsOf(ticker))
        names << row.name;
    return names.join(QString()).isEmpty() ? QStringList() : names;
}

// The colour a row of the ticker is drawn in: the commonest of the fully inked pixels of its
// height, the outline's aside; invalid for a row without ink.
inline QColor RowColour(const ui::TickerWindow& ticker, int row)
{
    const QImage ink = LabelOf(ticker).Ink(1);
    const QColor outline = OutlineOf(ticker);
    const int lineHeight = ticker.LineSpacing();
    const int top = (outline.isValid() ? 1 : 0) + row * lineHeight;
    QHash<QRgb, int> counts;
    for (int y = std::max(top, 0); y < top + lineHeight && y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (const QRgb pixel = ink.pixel(x, y);
                qAlpha(pixel) == 255 && (!outline.isValid() || pixel != outline.rgb()))
                ++counts[pixel];
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return most > 0 ? QColor::fromRgb(commonest) : QColor();
}

// The colours the stocks' rows are drawn in, in order.
inline QList<QColor> RowColours(const ui::TickerWindow& ticker)
{
    QList<QColor> colours;
    for (size_t row = 0; row < ticker.Lines().size(); ++row)
        colours << RowColour(ticker, int(row));
    return colours;
}

// The program's objects over one data folder.
struct Shell
{
    // bus: where desktop notifications go. clock: the program's; none: the system's.
    explicit Shell(const TempDir& dir, std::string folder = {}, std::string quoteBaseUrl = "http://quotes.test/list=",
                   QDBusConnection bus = QDBusConnection::sessionBus(), control::WallClock clock = {})
        : program(Setup(dir, std::move(folder), std::move(quoteBaseUrl), std::move(clock)), std::move(bus))
    {
        QObject::connect(controller, &control::TickerController::TickerLayoutChanged, [this] { ++m_refreshesBegun; });
        QObject::connect(controller, &control::TickerController::RefreshFinished, [this] { ++m_refreshesEnded; });
    }
    ~Shell()
    {
        quotes.Answer("");
        versions.Answer("");
        controller->Quit();
    }
    // The start-up: the ticker shows once the first refresh has ended.
    bool Start()
    {
        controller->Start();
        QDeadlineTimer deadline(20000); // generous: a loaded machine can stall for seconds
        while (!ticker.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return ticker.isVisible();
    }
    // Runs the event loop until the refresh in flight, if any, has ended.
    bool Settle()
    {
        QDeadlineTimer deadline(20000); // generous: a loaded machine can stall for seconds
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (RefreshInFlight() && !deadline.hasExpired());
        return !RefreshInFlight();
    }
    // A refresh has begun (its code list read) and not ended, as the controller announces them.
    bool RefreshInFlight() const { return m_refreshesBegun > m_refreshesEnded; }

    TempDir config; // the user's configuration folder
    GatedGet quotes;
    GatedGet versions;
    app::TickerProgram program;
    control::TickerController* controller = program.controller.get();
    ui::TickerWindow& ticker = program.ticker;
    ui::SettingsDialog& settings = program.settings;
    ui::TrayIcon& tray = program.tray;

private:
    int m_refreshesBegun = 0;
    int m_refreshesEnded = 0;

    control::ControllerSetup Setup(const TempDir& dir, std::string folder, std::string quoteBaseUrl,
                                   control::WallClock clock)
    {
        control::ControllerSetup setup;
        if (clock)
            setup.clock = std::move(clock);
        setup.files = engine::DataFiles(folder.empty() ? dir.Path() : folder);
        if (!quoteBaseUrl.starts_with("http://127.0.0.1"))
            setup.quoteGet = quotes.Blocking(); // else the controller's own client
        setup.versionGet = versions.Blocking();
        setup.quoteHosts = {{{&engine::FirstService(), std::move(quoteBaseUrl)}}, true};
        quotes.autoAnswer = true;
        setup.autostartEntry = QString::fromStdString(config.File("autostart/test.Lumeo.desktop"));
        return setup;
    }
};

// The tray icon's tooltip, as the notification area shows it.
inline QString TrayToolTip(const Shell& shell)
{
    return shell.tray.findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon"))->toolTip();
}

} // namespace varnex::testing

// A QtTest main that runs on the project's own application object.
#define VARNEX_QTEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        varnex::platform::Application app(argc, argv);                                                                 \
        app.setQuitOnLastWindowClosed(false);                                                                          \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
