// Two quote services: the second is asked at once when the first fails for a reason of its own,
// the first again after a few minutes; a code the first does not know is no reason to switch.

#include "SignalWait.h"
#include "TempDir.h"

#include "control/HistoryKeeper.h"
#include "control/QuoteFeed.h"
#include "control/SourcePlan.h"
#include "engine/QuoteService.h"

#include <QtTest>

#include <algorithm>
#include <mutex>

using namespace varnex;
using varnex::testing::TempDir;
using Kind = engine::RefreshFailure::Kind;

namespace {

const std::string Pufa = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0";

std::string FirstReply(const std::string& price)
{
    return "var hq_str_sh600000=\"" + Pufa + ",10.10,10.00," + price + ",10.30,10.00," + price + "," + price
        + ",100,1000.00,2026-12-16,10:15:03,00\";\n";
}

std::string SecondReply(const std::string& price)
{
    std::string line = "v_sh600000=\"1~" + Pufa + "~600000~" + price + "~10.00~10.10";
    for (int field = 6; field < 30; ++field)
        line += "~0";
    return line + "~20261216101503~\";\n";
}

// Each service as the test sets it: an answer, or a failure of the GET.
struct Services
{
    enum class First { Answers, Refuses, Forbidden, Garbage, UnknownCode };

    control::BlockingGet Blocking()
    {
        return {[this](const std::string& url) -> std::string {
                    std::lock_guard lock(mutex);
                    urls.push_back(url);
                    if (url.starts_with("http://second.test/q=")) {
                        if (!secondUp || secondAsked++ == secondFailsAt)
                            throw net::HttpError("Connection timed out", net::HttpError::Kind::TimedOut);
                        // A line for each code asked (the tests ask for one stock only).
                        std::string body;
                        for (size_t codes = std::count(url.begin(), url.end(), ',') + 1; codes > 0; --codes)
                            body += SecondReply(price);
                        // A NUL ends this reply only.
                        if (nulInSecondReplies)
                            body += std::string("\0tail", 5);
                        return body;
                    }
                    switch (first) {
                    case First::Answers:
                        return FirstReply(price);
                    case First::Refuses:
                        throw net::HttpError("Connection refused", net::HttpError::Kind::CannotConnect);
                    case First::Forbidden:
                        throw net::HttpError("HTTP 403", net::HttpError::Kind::Status, 403);
                    case First::Garbage:
                        return "<html>Kinsoku jikou desu!</html>";
                    case First::UnknownCode:
                        return "var hq_str_sh600000=\"\";\n";
                    }
                    return {};
                },
                {}};
    }
    std::vector<std::string> Urls()
    {
        std::lock_guard lock(mutex);
        return urls;
    }

    std::mutex mutex;
    First first = First::Answers;
    bool secondUp = true;
    bool nulInSecondReplies = false;
    size_t secondAsked = 0;               // requests the second service got
    size_t secondFailsAt = size_t(-1);    // the one of them that times out
    std::string price = "10.40";
    std::vector<std::string> urls;
};

struct TwoSourceFeed
{
    explicit TwoSourceFeed(const TempDir& dir)
        : keeper(engine::DataFiles(dir.Path()))
        , feed(engine::DataFiles(dir.Path()),
               {{&engine::FirstService(), "http://first.test/list="},
                {&engine::SecondService(), "http://second.test/q="}},
               services.Blocking(), keeper, [this] { return now; })
    {
        QObject::connect(&feed, &control::QuoteFeed::Finished,
                         [this](const engine::RefreshOutcome& o) { outcomes.push_back(o); });
    }
    // One refresh to its end.
    bool Refresh(bool timed = true)
    {
        const size_t before = outcomes.size();
        feed.Refresh(timed);
        return testing::WaitForSignal(&feed, &control::QuoteFeed::Finished, [&] { return outcomes.size() > before; });
    }

    Services services;
    control::HistoryKeeper keeper;
    control::QuoteFeed feed;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::vector<engine::RefreshOutcome> outcomes;
};

} // namespace

class TestQuoteSources : public QObject
{
    Q_OBJECT

private slots:
    // Any number of sources: each failing one is passed by for the retry time from when it was
    // itself last asked, with its reason carried along, and asked again after it; the last is
    // never passed by.
    void aPlanOfThreeSources()
    {
        auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
        // Each source its own retry: the second's is the longest.
        control::SourcePlan plan({std::chrono::minutes(4), std::chrono::minutes(10), std::chrono::minutes(4)},
                                 [&now] { return now; });
        const auto failed = [](size_t source) {
            engine::RefreshOutcome outcome =
                engine::RefreshOutcome::RequestFailed("refused", {engine::RefreshFailure::Kind::CannotConnect, 0, 0, {}});
            outcome.service = &engine::QuoteServices()[source % 2];
            return outcome;
        };
        QCOMPARE(plan.Plan(true).order, (std::vector<size_t>{0, 1, 2}));
        for (size_t source = 0; source < 3; ++source) {
            plan.Asking(source);
            QVERIFY(plan.Ended(source, failed(source)));
        }
        auto round = plan.Plan(true);
        QCOMPARE(round.order, (std::vector<size_t>{2}));
        QCOMPARE(round.passedOver.size(), size_t(2));
        now += std::chrono::minutes(5); // past the first's retry, not the second's
        QCOMPARE(plan.Plan(true).order, (std::vector<size_t>{0, 2}));
        QCOMPARE(plan.Plan(false).order, (std::vector<size_t>{2})); // asked for: twice the retry
        now += std::chrono::minutes(6);
        QCOMPARE(plan.Plan(true).order, (std::vector<size_t>{0, 1, 2}));
        plan.Asking(0);
        QVERIFY(!plan.Ended(0, engine::RefreshOutcome{}));
        QCOMPARE(plan.Plan(false).order.front(), size_t(0));
        plan.SetChoice(engine::QuoteSourceChoice::SecondOnly);
        QCOMPARE(plan.Plan(true).order, (std::vector<size_t>{1}));
    }

    void theSecondAnswersAtOnceWhenTheFirstFails_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("kind");
        QTest::newRow("refused") << int(Services::First::Refuses) << int(Kind::CannotConnect);
        QTest::newRow("403") << int(Services::First::Forbidden) << int(Kind::HttpStatus);
        QTest::newRow("not quote lines") << int(Services::First::Garbage) << int(Kind::NoAskedQuotes);
    }

    void theSecondAnswersAtOnceWhenTheFirstFails()
    {
        QFETCH(int, first);
        QFETCH(int, kind);
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        TwoSourceFeed f(dir);
        f.services.first = Services::First(first);
        QVERIFY(f.Refresh());
        QCOMPARE(f.outcomes.size(), size_t(1)); // one refresh, one outcome
        const engine::RefreshOutcome& outcome = f.outcomes.back();
        QVERIFY2(outcome.Updated(), outcome.reason.c_str());
        QCOMPARE(outcome.service, &engine::SecondService());
        QCOMPARE(outcome.text, std::string("4.00 | 10.40,\r\n"));
        QCOMPARE(outcome.passedOver.size(), size_t(1));
        QCOMPARE(outcome.passedOver[0].service, &engine::FirstService());
        QCOMPARE(int(outcome.passedOver[0].failure.kind), kind);
        QCOMPARE(f.services.Urls(),
                 (std::vector<std::string>{"http://first.test/list=sh600000", "http://second.test/q=sh600000"}));
        QCOMPARE(f.keeper.History().Entries(), (std::vector<std::string>{"10.40", "hq_str_sh600000=\"" + Pufa}));
    }

    // While the first fails, refreshes go to the second, saying why; after a few minutes the first
    // is asked again, and once it answers it is used again. The history has one key throughout.
    void theFirstIsAskedAgainWithinFiveMinutes()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        TwoSourceFeed f(dir);
        f.services.first = Services::First::Refuses;
        QVERIFY(f.Refresh());
        f.now += std::chrono::seconds(30);
        f.services.first = Services::First::Answers; // back, but not asked yet
        f.services.price = "10.50";
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().size(), size_t(3));
        QCOMPARE(f.services.Urls().back(), std::string("http://second.test/q=sh600000"));
        QCOMPARE(f.outcomes.back().service, &engine::SecondService());
        QCOMPARE(f.outcomes.back().passedOver.size(), size_t(1)); // still said: the first failed
        f.now += engine::FirstService().retryAfter;
        QVERIFY(f.now - std::chrono::steady_clock::time_point(std::chrono::hours(1)) <= std::chrono::minutes(5));
        // A refresh the person asked for does not wait on the first: the second answers it.
        f.services.price = "10.55";
        QVERIFY(f.Refresh(false));
        QCOMPARE(f.services.Urls().back(), std::string("http://second.test/q=sh600000"));
        f.services.price = "10.60";
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().back(), std::string("http://first.test/list=sh600000"));
        QCOMPARE(f.outcomes.back().service, &engine::FirstService());
        QVERIFY(f.outcomes.back().passedOver.empty());
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().back(), std::string("http://first.test/list=sh600000"));
        QCOMPARE(f.keeper.History().Entries(),
                 (std::vector<std::string>{"10.40", "10.50", "10.55", "10.60", "10.60", "hq_str_sh600000=\"" + Pufa}));
    }

    // Both up: the second is never asked. A code the first does not know is the list's fault: no
    // switch. Both down: the outcome names both failures. A choice of one asks that one alone.
    void whenNotToSwitch()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        TwoSourceFeed f(dir);
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls(), std::vector<std::string>(3, "http://first.test/list=sh600000"));

        f.services.first = Services::First::UnknownCode;
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().size(), size_t(4));
        QVERIFY(f.outcomes.back().Updated());
        QVERIFY(f.outcomes.back().lines.at(0).Faulty());
        QCOMPARE(int(f.outcomes.back().lines[0].failure.kind), int(Kind::NoQuote));
        QCOMPARE(f.outcomes.back().service, &engine::FirstService());

        f.services.first = Services::First::Forbidden;
        f.services.secondUp = false;
        QVERIFY(f.Refresh());
        const engine::RefreshOutcome& both = f.outcomes.back();
        QCOMPARE(both.status, engine::RefreshOutcome::Status::RequestFailed);
        QCOMPARE(both.service, &engine::SecondService());
        QCOMPARE(int(both.failure.kind), int(Kind::TimedOut));
        QCOMPARE(both.passedOver.size(), size_t(1));
        QCOMPARE(both.passedOver[0].failure.status, 403L);

        f.services.first = Services::First::Answers;
        f.services.secondUp = true;
        f.feed.SetChoice(engine::QuoteSourceChoice::SecondOnly);
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().back(), std::string("http://second.test/q=sh600000"));
        QVERIFY(f.outcomes.back().passedOver.empty());
        f.feed.SetChoice(engine::QuoteSourceChoice::FirstOnly);
        f.services.first = Services::First::Refuses;
        const size_t asked = f.services.Urls().size();
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().size(), asked + 1);
        QCOMPARE(f.outcomes.back().status, engine::RefreshOutcome::Status::RequestFailed);
    }

    // A list longer than the second service takes is asked in several requests, one after another,
    // and read as one reply.
    void aLongListIsAskedInTurn()
    {
        TempDir dir;
        std::string codes;
        for (int i = 0; i < 61; ++i)
            codes += "sh600000\r\n";
        dir.Write("code.txt", codes);
        TwoSourceFeed f(dir);
        f.feed.SetChoice(engine::QuoteSourceChoice::SecondOnly);
        QVERIFY(f.Refresh());
        QCOMPARE(f.services.Urls().size(), size_t(2));
        QVERIFY(f.outcomes.back().Updated());
        QCOMPARE(f.outcomes.back().lines.size(), size_t(61));
        QVERIFY(f.outcomes.back().lines.back().state != engine::QuoteLine::State::Missing);
        // A round whose later request failed leaves nothing behind: the next shows only its own replies.
        f.services.secondFailsAt = f.services.secondAsked + 1;
        QVERIFY(f.Refresh());
        QCOMPARE(f.outcomes.back().status, engine::RefreshOutcome::Status::RequestFailed);
        f.services.price = "10.90";
        QVERIFY(f.Refresh());
        QVERIFY(f.outcomes.back().Updated());
        QCOMPARE(f.outcomes.back().lines.size(), size_t(61));
        for (const engine::QuoteLine& line : f.outcomes.back().lines)
            QCOMPARE(line.Text(engine::Figure::Price), std::string("10.90"));
        // Each request's reply is a text of its own: a NUL in the first drops nothing of the second.
        f.services.nulInSecondReplies = true;
        QVERIFY(f.Refresh());
        QVERIFY(f.outcomes.back().Updated());
        for (const engine::QuoteLine& line : f.outcomes.back().lines)
            QVERIFY(line.state == engine::QuoteLine::State::Traded);
    }
};

QTEST_GUILESS_MAIN(TestQuoteSources)
#include "TestQuoteSources.moc"
