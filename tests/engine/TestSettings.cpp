#include "engine/Errors.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

using namespace varnex::engine;

namespace {

// The settings in force before a file is read: every line of a file must visibly change them.
const TickerSettings Before{true, RefreshChoice::Every8s, SizeChoice::Large, true, TextColour::White, true, true};

struct ReadCase
{
    const char* name;
    std::vector<std::string> lines;
    TickerSettings expected;
    long long missingLine; // -1: none
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class SettingLinesRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(SettingLinesRead, AppliesEachLineInOrder)
{
    const ReadCase& c = GetParam();
    TickerSettings settings = Before;
    if (c.missingLine < 0) {
        ReadSettingLines(LineList(c.lines), settings);
    } else {
        try {
            ReadSettingLines(LineList(c.lines), settings);
            FAIL() << "no error for a short file";
        } catch (const ListIndexError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(c.missingLine) + ")");
        }
    }
    EXPECT_EQ(settings, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingLinesRead,
    testing::Values(
        // Three lines, as written before the fourth existed: the fourth takes its default, off.
        ReadCase{"all_values", {"0", "30", "30"}, {false, RefreshChoice::Every30s, SizeChoice::Small, false, TextColour::Black, false}, -1},
        ReadCase{"normal_size", {"1", "8", "50"}, {true, RefreshChoice::Every8s, SizeChoice::Normal, false, TextColour::Black, false}, -1},
        ReadCase{"trading_hours_on", {"0", "30", "50", "1"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, true, TextColour::Black, false}, -1},
        ReadCase{"trading_hours_off", {"0", "30", "50", "0"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false}, -1},
        ReadCase{"trading_hours_garbage", {"0", "30", "50", "yes"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false}, -1},
        // Values are compared whole and byte for byte; anything else leaves lines 2 and 3 as they were.
        ReadCase{"unknown_values", {"2", "15", "40"}, {false, RefreshChoice::Every8s, SizeChoice::Large, false, TextColour::Black, false}, -1},
        ReadCase{"blanks_count", {" 1", "30 ", "50 ", "1 "}, {false, RefreshChoice::Every8s, SizeChoice::Large, false, TextColour::Black, false}, -1},
        ReadCase{"extra_lines_ignored", {"0", "30", "50", "1", "x", "y"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, true, TextColour::Black, false}, -1},
        // A short file: the lines before the missing one count, the optional ones are not reached.
        ReadCase{"two_lines", {"0", "30"}, {false, RefreshChoice::Every30s, SizeChoice::Large, true, TextColour::White, true, true}, 2},
        ReadCase{"one_line", {"0"}, {false, RefreshChoice::Every8s, SizeChoice::Large, true, TextColour::White, true, true}, 1},
        // Lines 5 and 6: colour and outline; absent or anything else is black, no outline.
        ReadCase{"red_up", {"0", "30", "50", "0", "1", "1"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::RedUp, true}, -1},
        ReadCase{"green_up", {"0", "30", "50", "0", "2"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::GreenUp, false}, -1},
        ReadCase{"white", {"0", "30", "50", "0", "3", "0"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::White, false}, -1},
        ReadCase{"colour_garbage", {"0", "30", "50", "0", "4", "yes"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false}, -1},
        ReadCase{"colour_blank", {"0", "30", "50", "0", " 1", "1 "}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false}, -1},
        // Line 7: the remembered place; absent or anything else is off.
        ReadCase{"remember_place", {"0", "30", "50", "0", "0", "0", "1"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false, true}, -1},
        ReadCase{"remember_place_garbage", {"0", "30", "50", "0", "0", "0", "on"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false, false}, -1},
        // Line 8: names before the digits; absent or anything else is off.
        ReadCase{"show_names", {"0", "30", "50", "0", "0", "0", "0", "1"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false, false, true}, -1},
        // Line 9: the holdings' P/L of the day as one more line.
        ReadCase{"show_day_profit", {"0", "30", "50", "0", "0", "0", "0", "0", "1"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false, false, false, true}, -1},
        ReadCase{"show_names_garbage", {"0", "30", "50", "0", "0", "0", "1", "yes"}, {false, RefreshChoice::Every30s, SizeChoice::Normal, false, TextColour::Black, false, true, false}, -1},
        ReadCase{"empty", {}, Before, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(SettingLines, WrittenLinesReadBackToTheSameValue)
{
    for (bool onTop : {false, true})
        for (auto refresh : {RefreshChoice::Every8s, RefreshChoice::Every30s})
            for (auto size : {SizeChoice::Small, SizeChoice::Normal, SizeChoice::Large})
                for (bool tradingHoursOnly : {false, true})
                    for (auto colour : {TextColour::Black, TextColour::RedUp, TextColour::GreenUp, TextColour::White}) {
                const TickerSettings written{onTop, refresh, size, tradingHoursOnly, colour, colour == TextColour::GreenUp,
                                             colour == TextColour::RedUp, colour == TextColour::White, refresh == RefreshChoice::Every8s};
                TickerSettings read = Before;
                ReadSettingLines(WriteSettingLines(written), read);
                EXPECT_EQ(read, written);
            }
    EXPECT_EQ(WriteSettingLines({false, RefreshChoice::Every30s, SizeChoice::Small, false, TextColour::Black, false}).Text(),
              "0\r\n30\r\n30\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    EXPECT_EQ(WriteSettingLines({true, RefreshChoice::Every8s, SizeChoice::Large, true, TextColour::White, true, true, true, true,
                                 QuoteSourceChoice::SecondOnly, true, LanguageChoice::English})
                  .Text(),
              "1\r\n8\r\n80\r\n1\r\n3\r\n1\r\n1\r\n1\r\n1\r\n2\r\n1\r\n2\r\n");
}

// Each row knows its setting, in the file's order; a change names exactly the settings it touched.
TEST(SettingLines, ChangesNameTheSettingsTouched)
{
    const auto& rows = SettingRows();
    for (size_t line = 0; line < rows.size(); ++line)
        EXPECT_EQ(static_cast<size_t>(rows[line].id), line);
    TickerSettings before;
    TickerSettings after = before;
    EXPECT_FALSE(ChangedSettings(before, after).Any());
    after.size = SizeChoice::Large;
    after.quoteSource = QuoteSourceChoice::FirstOnly;
    const SettingChanges changed = ChangedSettings(before, after);
    for (const SettingRow& row : rows)
        EXPECT_EQ(changed.Has(row.id), row.id == SettingId::Size || row.id == SettingId::QuoteSource) << int(row.id);
}

// Line 10 says which quote services a refresh may ask; a file without it, or with a text that is
// none of the choices, means both, the first before the second.
// A save writes only what changed: each line that already reads as its value stays as written,
// values this version does not know and the lines a later version adds included.
TEST(SettingLines, ASaveKeepsWhatItDoesNotKnow)
{
    const std::vector<std::string> file = {"0", "30", "50", "0", "0", "0", "0", "0", "0", "3", "0", "0", "later"};
    TickerSettings read;
    ReadSettingLines(LineList(file), read);
    struct Case
    {
        const char* name;
        std::vector<std::string> existing;
        void (*edit)(TickerSettings&);
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Nothing", file, [](TickerSettings&) {}, file},
        {"FirstLine", file, [](TickerSettings& s) { s.stayOnTop = true; },
         {"1", "30", "50", "0", "0", "0", "0", "0", "0", "3", "0", "0", "later"}},
        {"UnknownValueChosenAgain", file, [](TickerSettings& s) { s.quoteSource = QuoteSourceChoice::SecondOnly; },
         {"0", "30", "50", "0", "0", "0", "0", "0", "0", "2", "0", "0", "later"}},
        {"ShortFileGrows", {"0", "30", "50"}, [](TickerSettings& s) { s.showNames = true; },
         {"0", "30", "50", "0", "0", "0", "0", "1", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        TickerSettings settings = read;
        c.edit(settings);
        const LineList written = WriteSettingLines(settings, LineList(c.existing));
        EXPECT_EQ(written.Lines(), c.expected) << c.name;
        EXPECT_EQ(SettingLinesSayTheSame(written, LineList(c.existing)), std::string(c.name) == "Nothing") << c.name;
    }
    // A value this version cannot read ("15" on the refresh line) stays while its setting is the
    // one in force, and gives way to the one the person chose.
    const std::vector<std::string> unknown = {"0", "15", "50"};
    TickerSettings inForce;
    ReadSettingLines(LineList(unknown), inForce);
    EXPECT_TRUE(SettingLinesSayTheSame(WriteSettingLines(inForce, LineList(unknown), &inForce), LineList(unknown)));
    TickerSettings chosen = inForce;
    chosen.refresh = RefreshChoice::Every8s;
    EXPECT_EQ(WriteSettingLines(chosen, LineList(unknown), &inForce).Lines()[1], "8");
    chosen.refresh = RefreshChoice::Every30s; // what "15" left in force, chosen again: still no change
    EXPECT_EQ(WriteSettingLines(chosen, LineList(unknown), &inForce).Lines()[1], "15");
}

TEST(SettingLines, QuoteSourceLine)
{
    const std::string nine = "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    for (const auto& [line, expected] : std::vector<std::pair<std::string, QuoteSourceChoice>>{
             {"", QuoteSourceChoice::Auto},
             {"0\r\n", QuoteSourceChoice::Auto},
             {"1\r\n", QuoteSourceChoice::FirstOnly},
             {"2\r\n", QuoteSourceChoice::SecondOnly},
             {"3\r\n", QuoteSourceChoice::Auto},
             {"\xE8\x87\xAA\xE5\x8A\xA8\r\n", QuoteSourceChoice::Auto}}) {
        TickerSettings read;
        read.quoteSource = QuoteSourceChoice::SecondOnly;
        ReadSettingLines(LineList::FromText(nine + line), read);
        EXPECT_EQ(read.quoteSource, expected) << line;
    }
}

// Line 12 is the interface's language; a file without it, or with a text that is none of the
// choices, follows the system.
TEST(SettingLines, LanguageLine)
{
    const std::string eleven = "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    for (const auto& [line, expected] : std::vector<std::pair<std::string, LanguageChoice>>{
             {"", LanguageChoice::FollowSystem},
             {"0\r\n", LanguageChoice::FollowSystem},
             {"1\r\n", LanguageChoice::Chinese},
             {"2\r\n", LanguageChoice::English},
             {"3\r\n", LanguageChoice::FollowSystem},
             {"en\r\n", LanguageChoice::FollowSystem}}) {
        TickerSettings read;
        read.language = LanguageChoice::English;
        ReadSettingLines(LineList::FromText(eleven + line), read);
        EXPECT_EQ(read.language, expected) << line;
    }
    // A file of eleven lines says the same as one that adds the default's line: nothing to write.
    TickerSettings read;
    ReadSettingLines(LineList::FromText(eleven), read);
    EXPECT_TRUE(SettingLinesSayTheSame(WriteSettingLines(read, LineList::FromText(eleven)), LineList::FromText(eleven)));
    read.language = LanguageChoice::English;
    EXPECT_EQ(WriteSettingLines(read, LineList::FromText(eleven)).Text(), eleven + "2\r\n");
}

TEST(SettingLines, Mappings)
{
    EXPECT_EQ(RefreshIntervalMs(RefreshChoice::Every8s), 8000);
    EXPECT_EQ(RefreshIntervalMs(RefreshChoice::Every30s), 30000);
    EXPECT_EQ(FontSizePoints(SizeChoice::Small), 8);
    EXPECT_EQ(FontSizePoints(SizeChoice::Normal), 10);
    EXPECT_EQ(FontSizePoints(SizeChoice::Large), 14);
}

} // namespace
