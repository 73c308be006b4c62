// The quote feed: code list to request to reply to history, with a GET that answers when the
// test says so.

#include "GatedGet.h"
#include "SignalWait.h"
#include "TempDir.h"

#include "control/HistoryKeeper.h"
#include "control/QuoteFeed.h"
#include "engine/QuoteService.h"
#include "loopback/LoopbackServer.h"

#include <QtTest>

#include <algorithm>

using namespace varnex;
using varnex::testing::GatedGet;
using varnex::testing::TempDir;
using Kind = engine::RefreshFailure::Kind;

namespace {

struct Feed
{
    explicit Feed(const TempDir& dir, control::BlockingGet get = {}, std::string baseUrl = "http://quotes.test/list=")
        : keeper(engine::DataFiles(dir.Path()))
        , feed(engine::DataFiles(dir.Path()), {{&engine::FirstService(), std::move(baseUrl)}},
               get.get ? std::move(get) : quotes.Blocking(), keeper)
    {
        QObject::connect(&feed, &control::QuoteFeed::CodeLinesRead, [this](int lines) { codeLines << lines; });
        QObject::connect(&feed, &control::QuoteFeed::Finished,
                         [this](const engine::RefreshOutcome& o) { outcomes.push_back(o); });
    }
    ~Feed() { quotes.Answer(""); }
    bool WaitForOutcomes(size_t count) const
    {
        return testing::WaitForSignal(&feed, &control::QuoteFeed::Finished, [&] { return outcomes.size() >= count; });
    }

    GatedGet quotes;
    control::HistoryKeeper keeper;
    control::QuoteFeed feed;
    QList<int> codeLines;
    std::vector<engine::RefreshOutcome> outcomes;
};

} // namespace

class TestQuoteFeed : public QObject
{
    Q_OBJECT

private slots:
    // A failing service leaves one warning line, not one a refresh; the first success after it
    // says so, once. Nothing of a request's headers is logged.
    void failuresAreLoggedOnceAnEpisode()
    {
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && QByteArray(context.category).startsWith("varnex."))
                warnings << QString::fromUtf8(context.category) + QStringLiteral(": ") + text;
        });
        TempDir dir;
        Feed f(dir);
        for (size_t i = 1; i <= 3; ++i) {
            f.feed.Refresh();
            QVERIFY(f.quotes.WaitForRequests(i));
            f.quotes.Fail("Connection refused");
            QVERIFY(f.WaitForOutcomes(i));
        }
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(QStringLiteral("varnex.quote: refresh failed: Connection refused")), qPrintable(warnings[0]));
        for (size_t i = 4; i <= 5; ++i) {
            f.feed.Refresh();
            QVERIFY(f.quotes.WaitForRequests(i));
            f.quotes.AnswerRising();
            QVERIFY(f.WaitForOutcomes(i));
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, (QStringList{warnings[0], QStringLiteral("varnex.quote: refresh succeeded again")}));
    }

    void refreshesNeverOverlap()
    {
        TempDir dir;
        Feed f(dir);
        f.feed.Refresh();
        QVERIFY(f.quotes.WaitForRequests(1));
        QCOMPARE(f.quotes.Urls().front(), std::string("http://quotes.test/list=sh000001,sz399001"));
        f.feed.Refresh(); // in flight: starts nothing, not even a reading of the code list
        QCOMPARE(f.codeLines, QList<int>{2});
        QVERIFY(f.feed.Busy());
        f.quotes.AnswerRising();
        QVERIFY(f.WaitForOutcomes(1));
        QVERIFY(!f.feed.Busy());
        f.feed.Refresh();
        QVERIFY(f.quotes.WaitForRequests(2));
        f.quotes.AnswerRising();
        QVERIFY(f.WaitForOutcomes(2));
        QCOMPARE(f.outcomes.back().text, std::string("20.00 | 12.00,11.00,\r\n20.00 | 12.00,11.00,\r\n"));
        // The text comes with its lines.
        const auto& lines = f.outcomes.back().lines;
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[1].key, std::string("quote_sz399001=\"N"));
        QCOMPARE(lines[1].shown, (std::vector<std::string>{"12.00", "11.00"}));
        QCOMPARE(f.keeper.History().Count(), 6);
    }

    void codeListDecidesLinesAndRequest_data()
    {
        QTest::addColumn<QByteArray>("codes"); // empty: no file
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("url");      // empty: no request
        QTest::newRow("defaults") << QByteArray() << 2 << QStringLiteral("http://quotes.test/list=sh000001,sz399001");
        QTest::newRow("three") << QByteArray("sh000001\r\nsz399001\r\nsh600000") << 3
                               << QStringLiteral("http://quotes.test/list=sh000001,sz399001,sh600000");
        QTest::newRow("blank line counts") << QByteArray(" sh600000 \r\n\r\n") << 2 << QStringLiteral("http://quotes.test/list=sh600000");
        QTest::newRow("empty code list") << QByteArray("\0", 1) << 0 << QString();
    }

    void codeListDecidesLinesAndRequest()
    {
        QFETCH(QByteArray, codes);
        QFETCH(int, lines);
        QFETCH(QString, url);
        TempDir dir;
        if (!codes.isEmpty())
            dir.Write("code.txt", codes.toStdString());
        Feed f(dir);
        f.quotes.autoAnswer = true;
        f.feed.Refresh();
        QVERIFY(f.WaitForOutcomes(1));
        QCOMPARE(f.codeLines, QList<int>{lines});
        if (url.isEmpty()) {
            QCOMPARE(f.quotes.Requests(), size_t(0));
            QCOMPARE(f.outcomes.front().status, engine::RefreshOutcome::Status::NoCodes);
        } else {
            QCOMPARE(f.quotes.Urls(), std::vector<std::string>{url.toStdString()});
        }
    }

    void anUnreadableCodeListThrowsBeforeAnyRequest()
    {
        TempDir dir;
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("code.txt"))));
        Feed f(dir);
        QVERIFY_THROWS_EXCEPTION(std::exception, f.feed.Refresh());
        QVERIFY(f.codeLines.isEmpty());
        QVERIFY(!f.feed.Busy());
    }

    // What a failed GET or a rejected reply becomes; a rejected reply's new key stays in the history.
    void failures_data()
    {
        QTest::addColumn<int>("httpKind"); // how the GET fails: -1 answers with body, -2 throws a plain error
        QTest::addColumn<long>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        using H = net::HttpError::Kind;
        QTest::newRow("refused") << int(H::CannotConnect) << 0L << QByteArray() << int(Kind::CannotConnect) << 0;
        QTest::newRow("timed out") << int(H::TimedOut) << 0L << QByteArray() << int(Kind::TimedOut) << 0;
        QTest::newRow("no such host") << int(H::HostNotFound) << 0L << QByteArray() << int(Kind::HostNotFound) << 0;
        QTest::newRow("status") << int(H::Status) << 503L << QByteArray() << int(Kind::HttpStatus) << 0;
        QTest::newRow("other") << -2 << 0L << QByteArray() << int(Kind::Network) << 0;
        QTest::newRow("too few fields") << -1 << 0L
                                         << QByteArray("var hq_str_sh000001=\"N,1,10.00,11.00,1\";\n\nvar hq_str_sz399001=\"N,1\";\n")
                                         << int(Kind::TooFewFields) << 3;
        QTest::newRow("close zero") << -1 << 0L
                                     << QByteArray("var hq_str_sh000001=\"N,1,10,11.00,1\";\nvar hq_str_sz399001=\"N,1,0,1,1\";\n")
                                     << int(Kind::PreviousCloseInvalid) << 2;
        // The line numbers are the reply's own, lines of codes not asked for counted too.
        QTest::newRow("unknown code") << -1 << 0L
                                       << QByteArray("var hq_str_sh600519=\"N,1,10,11.00,1\";\nvar hq_str_sh000001=\"\";\n")
                                       << int(Kind::NoQuote) << 2;
        QTest::newRow("empty reply") << -1 << 0L << QByteArray("\r\n") << int(Kind::NoAskedQuotes) << 0;
        QTest::newRow("no line asked for") << -1 << 0L << QByteArray("var hq_str_sh600519=\"N,1,10,11.00,1\";\n")
                                            << int(Kind::NoAskedQuotes) << 0;
    }

    void failures()
    {
        QFETCH(int, httpKind);
        QFETCH(long, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(int, line);
        TempDir dir;
        Feed f(dir, {[=](const std::string&) -> std::string {
                         if (httpKind == -1)
                             return body.toStdString();
                         if (httpKind == -2)
                             throw std::runtime_error("broken pipe");
                         throw net::HttpError("failed", net::HttpError::Kind(httpKind), status);
                     },
                     {}});
        f.feed.Refresh();
        QVERIFY(f.WaitForOutcomes(1));
        const engine::RefreshOutcome& outcome = f.outcomes.front();
        if (line > 0) {
            // A line's own fault stays on its line: the others are read, and nothing switches.
            QVERIFY(outcome.Updated());
            const auto faulty = std::find_if(outcome.lines.begin(), outcome.lines.end(),
                                             [](const engine::QuoteLine& l) { return l.Faulty(); });
            QVERIFY(faulty != outcome.lines.end());
            QCOMPARE(int(faulty->failure.kind), kind);
            QCOMPARE(faulty->failure.line, line);
            QCOMPARE(faulty->failure.code, faulty->code);
            for (const auto& change : outcome.changes) // nothing of the faulty line is recorded
                QVERIFY(change.key.find(faulty->code) == std::string::npos);
            return;
        }
        QCOMPARE(int(outcome.failure.kind), kind);
        QCOMPARE(outcome.failure.status, status);
        QCOMPARE(outcome.failure.line, line);
        QVERIFY(!outcome.Updated());
        QVERIFY(outcome.lines.empty());
        if (httpKind == -2)
            QCOMPARE(outcome.reason, std::string("broken pipe"));
    }

    // A reply is read against its request: lines of codes not asked for are dropped unread (a
    // flood of them records nothing), letters compared without case; an asked code that got no
    // line shows "CODE --" at its place, stale; a NUL ends the reply.
    void onlyTheLinesAskedForAreRead()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\r\nGB_AAPL\r\nsz000001\r\nsh600000");
        QByteArray body;
        for (int i = 0; i < 100000; ++i)
            body += "var hq_str_sh6" + QByteArray::number(10000 + i) + "=\"N,1,10,11,1\";\n";
        body += "var hq_str_gb_aapl=\"N,11,1,2026-12-16 22:30:00,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,10\";\n"; // the close is field 26
        body += "var hq_str_sh600000=\"N,1,10,10.5,1\";\nvar hq_str_sh600000=\"N,1,10,10.6,1\";\n"
                "var hq_str_sh600000=\"N,1,10,10.7,1\";\n";
        body += QByteArray(1, '\0') + "var hq_str_sz000001=\"N,1,10,10.1,1\";\n";
        Feed f(dir, {[=](const std::string&) { return body.toStdString(); }, {}});
        f.feed.Refresh();
        QVERIFY(f.WaitForOutcomes(1));
        const engine::RefreshOutcome& outcome = f.outcomes.front();
        QVERIFY(outcome.Updated());
        QCOMPARE(outcome.text, std::string("10.00 | 11,\r\n5.00 | 10.5,\r\nsz000001 --\r\n6.00 | 10.6,10.5,\r\n"));
        QCOMPARE(outcome.lines.size(), size_t(4));
        QVERIFY(outcome.lines[2].state == engine::QuoteLine::State::Missing);
        QCOMPARE(outcome.lines[2].market, engine::MarketOfCode("sz000001"));
        QCOMPARE(f.keeper.History().Count(), 5); // two stocks' keys and three prices, nothing more
    }

    // Through a client of its own: a port where nothing listens.
    void aRefusedConnectionIsNamed()
    {
        uint16_t port = 0;
        {
            tools::LoopbackServer closed([](const tools::LoopbackRequest&) { return tools::LoopbackReply{}; });
            port = closed.Port();
        }
        TempDir dir;
        control::HistoryKeeper keeper{engine::DataFiles(dir.Path())};
        control::QuoteFeed feed(engine::DataFiles(dir.Path()),
                                {{&engine::FirstService(), "http://127.0.0.1:" + std::to_string(port) + "/list="}}, {},
                                keeper);
        std::optional<engine::RefreshOutcome> outcome;
        QObject::connect(&feed, &control::QuoteFeed::Finished, [&](const engine::RefreshOutcome& o) { outcome = o; });
        feed.Refresh();
        QVERIFY(testing::WaitForSignal(&feed, &control::QuoteFeed::Finished, [&] { return outcome.has_value(); }, 10000));
        QCOMPARE(outcome->failure.kind, Kind::CannotConnect);
    }
};

QTEST_GUILESS_MAIN(TestQuoteFeed)
#include "TestQuoteFeed.moc"
