// The program exactly as the default build makes it, talking to its real quote host by name: run in
// a private network and mount namespace whose hosts file points that name at the loopback address,
// where the simulator answers as the real service does. Beside it, another host's request.

#include "X11TestSupport.h"

#include "engine/QuoteService.h"
#include "varnex/BuildConfig.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <optional>

using namespace varnex;
using namespace varnex::testing;

namespace {

// The pixels of the area darker than this grey: below 200 the digits a person sees on the white
// backdrop; below 60 the digits' black, not the stale grey (128).
int PixelsDarkerThan(const QRect& area, int grey)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += shot.valid(x, y) && qGray(shot.pixel(x, y)) < grey ? 1 : 0;
    return dark;
}

int InkPixels(const QRect& area)
{
    return PixelsDarkerThan(area, 200);
}

int BlackPixels(const QRect& area)
{
    return PixelsDarkerThan(area, 60);
}

// The request head the program sends for this path (the service's, then the codes) to this Host,
// with an extra header line or none.
std::string RequestHead(const std::string& path, const std::string& host, const std::string& extraHeader)
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        + (extraHeader.empty() ? "" : extraHeader + "\r\n") + "\r\n";
}

// The host name without a port, and the port the program connects to.
std::pair<std::string, uint16_t> BuiltHost(std::string_view built = config::QuoteHost)
{
    const std::string host(built);
    const auto colon = host.rfind(':');
    if (colon == std::string::npos || host.back() == ']')
        return {host, 80};
    return {host.substr(0, colon), static_cast<uint16_t>(std::stoi(host.substr(colon + 1)))};
}

// The two services of the build's hosts on their loopback addresses, both answered by one strict
// simulator dated a Wednesday, 10:30 in China; the first may be left out, as if it refused.
struct BuiltServices
{
    explicit BuiltServices(const std::string& paths, bool firstListens = true)
    {
        simulator.SetStrict(true);
        simulator.ReplayPaths(paths);
        simulator.SetClock([] { return std::time_t(1797388200); });
        const auto handle = [this](const tools::LoopbackRequest& r) { return simulator.Handle(r); };
        if (firstListens)
            first.emplace(handle, BuiltHost().second);
        second.emplace(handle, BuiltHost(config::SecondQuoteHost).second, "127.0.0.2");
    }

    tools::QuoteSimulator simulator{1};
    std::optional<tools::LoopbackServer> first;
    std::optional<tools::LoopbackServer> second;
};

} // namespace

class TestRealHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only a hosts file of this test's own may send the name to the loopback address.
        QVERIFY2(qEnvironmentVariableIsSet("VARNEX_PRIVATE_HOSTS"), "run through tests/x11/with-host-on-loopback");
    }

    // Started with no option, as from the menu: prices from the strict service, the Referer on
    // the wire, a suspended stock that records nothing and never reads -100 %.
    void theBuiltHostShowsQuotesWithTheRefererItDemands()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        const auto [host, port] = BuiltHost();
        tools::QuoteSimulator simulator{1};
        simulator.SetStrict(true);
        simulator.ReplayPaths("sh600000 10.00 10.40 10.52\n");
        simulator.Suspend("sz000001");
        simulator.SetClock([] { return std::time_t(1797388200); }); // a Wednesday, 10:30 in China
        tools::LoopbackServer server([&simulator](const tools::LoopbackRequest& r) { return simulator.Handle(r); }, port);

        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("code.txt", "sh600000\r\nsz000001");
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(InkPixels(*TickerRect(ticker)) > 100, ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() >= 2, ScreenWait);

        const auto requests = server.Requests();
        const std::string referer(engine::QuoteServiceHeaders[0].line);
        QCOMPARE(requests.front().raw, RequestHead("/list=sh600000,sz000001", port == 80 ? host : host + ":" + std::to_string(port), referer));
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        const std::string prices = copy.dir.Read("price.txt");
        QVERIFY2(prices.find("10.40\r\n10.52\r\nhq_str_sh600000=\"") != std::string::npos, prices.c_str());
        QVERIFY2(prices.find("sz000001") == std::string::npos, prices.c_str()); // suspended: nothing recorded
    }

    // Offline: nothing answers on the host. The codes show, grey, at once, not a lone pixel.
    void aFirstStartWithoutQuotesShowsTheCodes()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh600000\r\nsz000001");
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(InkPixels(*TickerRect(ticker)) > 200, ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        QCOMPARE(copy.dir.Read("code.txt"), std::string("sh600000\r\nsz000001"));
        QCOMPARE(copy.dir.Read("price.txt"), std::string());
    }

    // The first service refusing or answering 403: the second's prices, black, within one
    // refresh; its request has no Referer; price.txt keeps the first service's keys.
    void theSecondServiceKeepsThePricesComing_data()
    {
        QTest::addColumn<bool>("firstListens");
        QTest::newRow("first refuses connections") << false;
        QTest::newRow("first answers 403") << true;
    }

    void theSecondServiceKeepsThePricesComing()
    {
        QFETCH(bool, firstListens);
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        BuiltServices services("sh600000 10.00 10.40 10.52 10.61\nhk00700 400 402.4 403\n", firstListens);
        services.simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::Forbidden);
        const auto& first = services.first;
        tools::LoopbackServer& second = *services.second;
        const auto [secondHost, secondPort] = BuiltHost(config::SecondQuoteHost);

        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("code.txt", "sh600000\r\nhk00700");
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(!second.Requests().empty(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(BlackPixels(*TickerRect(ticker)) > 50, ScreenWait);
        if (first)
            QVERIFY(!first->Requests().empty());
        const std::string secondName = secondPort == 80 ? secondHost : secondHost + ":" + std::to_string(secondPort);
        QCOMPARE(second.Requests().front().raw, RequestHead("/q=sh600000,r_hk00700", secondName, ""));
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(second.Requests().size() >= 2, ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        const std::string prices = copy.dir.Read("price.txt");
        QVERIFY2(prices.find("10.40\r\n10.52\r\nhq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\r\n") != std::string::npos,
                 prices.c_str());
        QVERIFY2(prices.find("402.40\r\n403.00\r\nhq_str_hk00700\r\n") != std::string::npos, prices.c_str());
    }

    // Both up: only the first is asked. The first failing, then the second answers; whichever
    // answers, each stock keeps one key in price.txt.
    void withBothUpOnlyTheFirstIsAsked()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        BuiltServices services("sh600000 10.00 10.40 10.52 10.61 10.70\n");
        tools::QuoteSimulator& simulator = services.simulator;
        tools::LoopbackServer& first = *services.first;
        tools::LoopbackServer& second = *services.second;
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh600000");
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(!first.Requests().empty(), ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.Requests().size() >= 2, ScreenWait);
        QVERIFY(second.Requests().empty());
        simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::Garbage);
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(second.Requests().size() >= 1, ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(BlackPixels(*TickerRect(ticker)) > 20, ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        const std::string prices = copy.dir.Read("price.txt");
        QCOMPARE(prices, std::string("10.40\r\n10.52\r\n10.61\r\nhq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\r\n"));
    }

    // An unknown US symbol among good codes: the first service's placeholder row is that code's
    // fault. Its line is grey; the others are black and recorded from the first service, and the
    // second is never asked.
    void anUnknownSymbolStaysOnItsLine()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        BuiltServices services("sh600000 10.00 10.40 10.52\ngb_aapl 200 201.5 202\n");
        tools::LoopbackServer& first = *services.first;
        tools::LoopbackServer& second = *services.second;
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh600000\r\ngb_zzzz\r\ngb_aapl");
        copy.dir.Write("setting.txt", "0\r\n30\r\n50\r\n"); // no outline: only the digits are dark
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(!first.Requests().empty(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(BlackPixels(*TickerRect(ticker)) > 50, ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.Requests().size() >= 2, ScreenWait);
        // The lines' bands of ink, top to bottom: the middle one grey, the others black.
        const QRect rect = *TickerRect(ticker);
        const auto lineBands = [&rect] {
            std::vector<QRect> bands;
            bool inInk = false;
            for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
                const bool ink = y <= rect.bottom() && InkPixels(QRect(rect.left(), y, rect.width(), 1)) > 0;
                if (ink && !inInk)
                    bands.emplace_back(rect.left(), y, rect.width(), 1);
                else if (ink)
                    bands.back().setBottom(y);
                inInk = ink;
            }
            return bands;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lineBands().size(), size_t(3), ScreenWait);
        const std::vector<QRect> bands = lineBands();
        QVERIFY(BlackPixels(bands[0]) > 10);
        QCOMPARE(BlackPixels(bands[1]), 0);
        QVERIFY(BlackPixels(bands[2]) > 10);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        QVERIFY(second.Requests().empty());
        const std::string prices = copy.dir.Read("price.txt");
        QVERIFY2(prices.find("10.40\r\n10.52\r\nhq_str_sh600000=\"") != std::string::npos, prices.c_str());
        QVERIFY2(prices.find("hq_str_gb_aapl\r\n") != std::string::npos, prices.c_str());
        QVERIFY2(prices.find("zzzz") == std::string::npos, prices.c_str());
    }

    // The first service back after an outage is asked again within five minutes, in a refresh on
    // the plan, and used again. The program's clocks run twenty times as fast (libfaketime), so
    // that each 8 s refresh comes over two minutes after the one before on its own clocks.
    void theFirstIsUsedAgainWhenItIsBack()
    {
        BuiltServices services("sh600000 10.00 10.40 10.52 10.61 10.70 10.80 10.90\n");
        tools::QuoteSimulator& simulator = services.simulator;
        simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::Forbidden);
        tools::LoopbackServer& first = *services.first;
        tools::LoopbackServer& second = *services.second;
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh600000");
        copy.dir.Write("setting.txt", "0\r\n8\r\n50\r\n");
        copy.env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"));
        copy.env.insert(QStringLiteral("FAKETIME"), QStringLiteral("+0 x20"));
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(!second.Requests().empty(), ScreenWait);
        const size_t refused = first.Requests().size();
        QVERIFY(refused >= 1);
        simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::None);
        // Within two refreshes on the plan (16 s here, over five minutes on the program's clocks).
        QTRY_VERIFY_WITH_TIMEOUT(first.Requests().size() > refused, 20000);
        const size_t secondAsked = second.Requests().size();
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.Requests().size() > refused + 1, ScreenWait);
        QCOMPARE(second.Requests().size(), secondAsked);
        ::kill(pid_t(ticker.processId()), SIGTERM);
        QVERIFY(ticker.waitForFinished(ScreenWait));
        const std::string prices = copy.dir.Read("price.txt");
        QCOMPARE(std::count(prices.begin(), prices.end(), '='), 1L);
        QVERIFY2(prices.ends_with("hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\r\n"), prices.c_str());
    }

    // Any other host gets the request as it always was, byte for byte, with nothing added.
    void anotherHostGetsTheRequestUnchanged()
    {
        RecordedQuotes quotes("sh600000 10.00 10.40\n");
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh600000");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(!quotes.server.Requests().empty(), ScreenWait);
        QCOMPARE(quotes.server.Requests().front().raw,
                 RequestHead("/list=sh600000", "127.0.0.1:" + std::to_string(quotes.server.Port()), ""));
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
    }
};

QTEST_MAIN(TestRealHost)
#include "TestRealHost.moc"
