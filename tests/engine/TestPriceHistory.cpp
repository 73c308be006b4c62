#include "HistoryGenerator.h"
#include "PlainHistory.h"

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <gtest/gtest.h>

using namespace varnex::engine;
using varnex::oracle::PlainPriceHistory;
using varnex::testing::HistoryGenerator;

namespace {

// The result of one update: the ticker text, or that it failed.
struct Outcome
{
    bool failed = false;
    std::string text;
    bool operator==(const Outcome&) const = default;
};

template <class Update>
Outcome Run(Update update)
{
    try {
        return {false, update()};
    } catch (const std::exception&) {
        return {true, {}};
    }
}

void ExpectSameAfter(const std::string& historyText, const std::vector<std::string>& replies, char separator)
{
    PlainPriceHistory plain;
    PriceHistory compact;
    plain.Load(historyText);
    compact.Load(historyText);
    ASSERT_EQ(compact.Entries(), plain.Entries());
    ASSERT_EQ(compact.Count(), plain.Count());
    for (const auto& reply : replies) {
        const Outcome expected = Run([&] { return varnex::oracle::UpdateHistoryFromReply(plain, reply, separator); });
        const Outcome actual = Run([&] {
            std::optional<ReplyError> fault;
            std::string text = UpdateHistoryFromReply(compact, reply, separator, fault);
            if (fault)
                throw *fault;
            return text;
        });
        ASSERT_EQ(actual.failed, expected.failed) << testing::PrintToString(reply);
        ASSERT_EQ(actual.text, expected.text) << testing::PrintToString(reply);
        ASSERT_EQ(compact.Entries(), plain.Entries()) << testing::PrintToString(reply);
        ASSERT_EQ(compact.Count(), plain.Count());
    }
    ASSERT_EQ(compact.Text(), plain.Text());
}

TEST(PriceHistoryTest, MatchesThePlainListOnRandomHistoriesAndReplies)
{
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        HistoryGenerator generate(seed);
        const std::string history = generate.HistoryText();
        std::vector<std::string> replies;
        for (int r = 0; r < 8; ++r)
            replies.push_back(generate.Reply());
        ExpectSameAfter(history, replies, generate.Separator());
        if (HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed << ", history " << testing::PrintToString(history);
            return;
        }
    }
}

struct ShapeCase
{
    const char* name;
    std::string history;
    std::vector<std::string> replies;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class PriceHistoryShapeTest : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(PriceHistoryShapeTest, RareShapesGiveThePlainListsResult)
{
    ExpectSameAfter(GetParam().history, GetParam().replies, '.');
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PriceHistoryShapeTest,
    testing::Values(
        ShapeCase{"KeyThatLooksLikeANumber", "1.5\r\n600000\r\n", {"var 600000 x 1 2.5\n", "var 600000 x 1 2.6\n"}},
        ShapeCase{"KeyEqualToAnEarlierPrice", "2.5\r\nk\r\n", {"var 2.5 x 1 3.5\n"}},
        ShapeCase{"InsertedPriceBecomesTheFirstMatch", "1\r\nk\r\nj\r\n",
                  {"var j x 1 K\n", "var K x 1 7\n", "var k x 1 8\n", "var j x 1 9\n"}},
        ShapeCase{"InsertBeforeAnInsertedKey", "k\r\n", {"var k x 1 J\n", "var J x 1 5\n", "var J x 1 6\n", "var j x 1 7\n"}},
        ShapeCase{"DuplicateKeysTakeTheFirst", "1\r\nK\r\n2\r\nk\r\n", {"var k x 1 3\n"}},
        ShapeCase{"InsertAtTheVeryTop", "k\r\n", {"var k x 1 2\n", "var k x 1 3\n"}},
        ShapeCase{"MixedBreaksAndNoFinalBreak", "1\n2\rk\r\n\r\n3\nj", {"var j x 1 4\n", "var k x 1 5\n"}},
        ShapeCase{"NulEndsTheFile", std::string("1\r\nk\r\n\0junk\r\n", 13), {"var k x 1 2\n"}},
        ShapeCase{"EmptyEntriesAndEmptyKey", "\r\n\r\n", {"var \"\" x 1 2\n", "var \"\" x 1 3\n"}},
        ShapeCase{"EmptyHistory", "", {"var k x 1 2\nvar j x 1 3\nvar k x 1 4\n"}},
        // The line above is found by looking back for its break: every kind of break, and empty lines.
        ShapeCase{"LfCrIsTwoBreaksLookingBack", "1\n\r2\n\rk\r\r\n3\r\nj\r", {"var k x 1 4\n", "var j x 1 5\n", "var q x 1 6\n"}},
        ShapeCase{"EmptyLinesAboveAKey", "\r\n\n\r\r\nk\n", {"var k x 1 2\n", "var m x 1 3\n"}},
        ShapeCase{"FileOfOneEmptyLine", "\n", {"var k x 1 2\n", "var k x 1 3\n"}},
        // Keys found inside a run: insertions in the middle move the keys indexed after them.
        ShapeCase{"TwoKeysInOneRun", "k\r\n",
                  {"var k x 1 A\n", "var k x 1 B\n", "var b x 1 7\n", "var a x 1 8\n", "var B x 1 9\n", "var A x 1 6\n"}}),
    [](const auto& info) { return info.param.name; });

TEST(PriceHistoryTest, SavedTextIsTheLoadedTextWhenUnchanged)
{
    for (const std::string text : {"", "1\r\nk\r\n", "1\nk", "\r\n", "a\r\n\r\nb\r\n"}) {
        PriceHistory history;
        history.Load(text);
        PlainPriceHistory plain;
        plain.Load(text);
        EXPECT_EQ(history.Text(), plain.Text()) << testing::PrintToString(text);
    }
}

} // namespace
