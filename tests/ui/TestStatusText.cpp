// The wording of the digits' tooltip and of each reason a refresh failed.

#include "ui/StatusText.h"

#include <QDateTime>
#include <QtTest>

#include <ctime>

using namespace varnex;
using Kind = engine::RefreshFailure::Kind;

class TestStatusText : public QObject
{
    Q_OBJECT

private slots:
    void reasons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<long>("status");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(Kind::CannotConnect) << 0L << 0 << QString() << QStringLiteral("无法连接行情服务器（连接被拒绝）");
        QTest::newRow("timed out") << int(Kind::TimedOut) << 0L << 0 << QString() << QStringLiteral("行情服务器应答超时");
        QTest::newRow("no such host") << int(Kind::HostNotFound) << 0L << 0 << QString() << QStringLiteral("找不到行情服务器");
        QTest::newRow("status") << int(Kind::HttpStatus) << 503L << 0 << QString() << QStringLiteral("行情服务器返回 HTTP 状态 503");
        QTest::newRow("network") << int(Kind::Network) << 0L << 0 << QString() << QStringLiteral("网络错误：the reason");
        QTest::newRow("too few fields") << int(Kind::TooFewFields) << 0L << 3 << QString() << QStringLiteral("回复第 3 行的字段不足");
        QTest::newRow("close not a number") << int(Kind::PreviousCloseInvalid) << 0L << 1 << QString()
                                             << QStringLiteral("回复第 1 行的昨收价不是数字或为零");
        QTest::newRow("unknown code") << int(Kind::NoQuote) << 0L << 2 << QStringLiteral("sh60000")
                                       << QStringLiteral("没有代码 \"sh60000\" 的行情");
        QTest::newRow("any other fault") << int(Kind::Reply) << 0L << 0 << QString() << QStringLiteral("回复无法读取：the reason");
    }

    void reasons()
    {
        QFETCH(int, kind);
        QFETCH(long, status);
        QFETCH(int, line);
        QFETCH(QString, code);
        QFETCH(QString, text);
        const control::FailedRefresh failed{{Kind(kind), status, line, code.toStdString()}, "the reason"};
        QCOMPARE(ui::RefreshFailureText(failed), text);
    }

    // The update time on the machine's clock; the market's opening on the market's, named.
    void toolTipSaysSinceWhenWhyAndWhenTheMarketOpens()
    {
        using namespace std::chrono;
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        control::TickerState state;
        const auto updated = engine::market::Instant(sys_days(year(2026) / 12 / 19)) + hours(2); // 21:00 the day before in New York
        QCOMPARE(ui::ToolTipFor(state, updated), QStringLiteral("尚未更新"));
        state.lastSuccess = updated;
        QCOMPARE(ui::ToolTipFor(state, updated + hours(1)), QStringLiteral("更新于 21:00:00 EST"));
        state.lastFailure = control::FailedRefresh{{Kind::TimedOut, 0, 0, {}}, "timeout"};
        state.nextOpen = engine::market::Instant(sys_days(year(2026) / 12 / 21)) + hours(1) + minutes(15);
        // A Saturday on Friday's quotes: the date, as it is not today.
        QCOMPARE(ui::ToolTipFor(state, updated + days(1)),
                 QStringLiteral("更新于 12月18日 21:00:00 EST\n行情服务器应答超时\n休市中，下次开盘 12月21日 09:15 北京时间"));
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        QCOMPARE(ui::ToolTipFor(state, updated).section(QLatin1Char('\n'), 0, 0), QStringLiteral("更新于 10:00:00 北京时间"));
        qputenv("TZ", zone);
        tzset();
    }

    // With two services: which one gave the prices, and why the first was left aside; when both
    // fail, both reasons.
    void toolTipNamesTheServices()
    {
        using namespace std::chrono;
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        const auto updated = engine::market::Instant(sys_days(year(2026) / 12 / 17)) + hours(2);
        control::TickerState state;
        state.lastSuccess = updated;
        state.source = &engine::FirstService();
        QCOMPARE(ui::ToolTipFor(state, updated), QStringLiteral("更新于 10:00:00 北京时间\n行情来自新浪"));
        state.source = &engine::SecondService();
        state.passedOver = {{{Kind::HttpStatus, 403, 0, {}}, "HTTP 403", &engine::FirstService()}};
        QCOMPARE(ui::ToolTipFor(state, updated),
                 QStringLiteral("更新于 10:00:00 北京时间\n行情来自腾讯\n新浪：行情服务器返回 HTTP 状态 403"));
        state.lastFailure = control::FailedRefresh{{Kind::CannotConnect, 0, 0, {}}, "refused", &engine::SecondService()};
        QCOMPARE(ui::ToolTipFor(state, updated),
                 QStringLiteral("更新于 10:00:00 北京时间\n新浪：行情服务器返回 HTTP 状态 403\n"
                                "腾讯：无法连接行情服务器（连接被拒绝）"));
        qputenv("TZ", zone);
        tzset();
    }

    // A line with no trade says which stock and why: before 09:30 in China nothing has traded yet.
    void aLineWithoutATradeSaysWhy()
    {
        using namespace std::chrono;
        engine::QuoteLine line;
        line.key = "hq_str_sh600000=\"N";
        line.code = "sh600000";
        line.state = engine::QuoteLine::State::NoTrade;
        const auto tenInChina = engine::market::Instant(sys_days(year(2026) / 12 / 16)) + hours(2);
        QCOMPARE(ui::NoTradeText(line, tenInChina), QStringLiteral("sh600000 停牌：今日没有成交"));
        QCOMPARE(ui::NoTradeText(line, tenInChina - minutes(31)), QStringLiteral("sh600000 尚未成交：09:30 北京时间开盘前没有价格"));
        line.tradeTime = "09:29:59";
        QCOMPARE(ui::NoTradeText(line, tenInChina), QStringLiteral("sh600000 尚未成交：09:30 北京时间开盘前没有价格"));
        // Another market's stock, named, on its own clock: 10:00 in China is 21:00 in New York.
        line.market = engine::MarketOfCode("gb_aapl");
        line.code = "gb_aapl";
        line.name = "\xC6\xBB\xB9\xFB"; // 苹果, as the service sends it
        line.tradeTime.clear();
        QCOMPARE(ui::NoTradeText(line, tenInChina), QStringLiteral("苹果 gb_aapl 停牌：今日没有成交"));
        QCOMPARE(ui::NoTradeText(line, tenInChina + hours(12)), QStringLiteral("苹果 gb_aapl 尚未成交：09:30 纽约时间开盘前没有价格"));
    }

    // A name on the line is at most four Chinese characters wide; a Latin letter is half of one.
    void namesOnTheLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four") << QStringLiteral("浦发银行") << QStringLiteral("浦发银行");
        QTest::newRow("six") << QStringLiteral("中国移动股份") << QStringLiteral("中国移动");
        QTest::newRow("latin") << QStringLiteral("TENCENT HOLDINGS") << QStringLiteral("TENCENT");
        QTest::newRow("mixed") << QStringLiteral("伯克希尔 B") << QStringLiteral("伯克希尔");
        QTest::newRow("half a character left") << QStringLiteral("A股票股票") << QStringLiteral("A股票股");
        QTest::newRow("empty") << QString() << QString();
    }

    void namesOnTheLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(ui::NameOnLine(name), shown);
    }
};

QTEST_GUILESS_MAIN(TestStatusText)
#include "TestStatusText.moc"
