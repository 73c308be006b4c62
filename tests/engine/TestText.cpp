#include "engine/Errors.h"
#include "engine/Text.h"

#include <gtest/gtest.h>

using namespace varnex::engine;

namespace {

struct SplitCase
{
    std::string text;
    std::vector<std::string> lines;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class SplitLinesTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLinesTest, SplitsAtEveryKindOfBreak)
{
    EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLinesTest,
    testing::Values(SplitCase{"", {}},
                    SplitCase{"a", {"a"}},
                    SplitCase{"a\r\n", {"a"}},
                    SplitCase{"a\r\nb", {"a", "b"}},
                    SplitCase{"a\nb\n", {"a", "b"}},
                    SplitCase{"a\rb\r", {"a", "b"}},
                    SplitCase{"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
                    SplitCase{"\r\n\r\n", {"", ""}},
                    SplitCase{"a\r\n\r\nb", {"a", "", "b"}},
                    SplitCase{std::string("a\nb\0c\nd", 7), {"a", "b"}},  // NUL ends the text
                    SplitCase{std::string("\0a", 2), {}},
                    SplitCase{"\xC9\xCF\xD6\xA4\r\n", {"\xC9\xCF\xD6\xA4"}}));

TEST(LineListTest, JoinPutsCrLfAfterEveryLineAndRoundTrips)
{
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    const std::string text = "x\ny\r\nz";
    EXPECT_EQ(LineList::FromText(text).Text(), "x\r\ny\r\nz\r\n");
}

TEST(LineListTest, IndexErrorsNameTheZeroBasedIndex)
{
    LineList list({"a", "b"});
    EXPECT_EQ(list.At(1), "b");
    try {
        list.At(2);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (2)");
    }
    EXPECT_THROW(list.At(-1), ListIndexError);
    EXPECT_THROW(list.Insert(3, "x"), ListIndexError);
    list.Insert(2, "c");
    list.Insert(0, "z");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"z", "a", "b", "c"}));
}

TEST(TextTest, TrimRemovesBytesUpToBlankOnly)
{
    EXPECT_EQ(Trim(std::string("\0\t \x01sh000001 \r\n\x20", 14)), "sh000001");
    EXPECT_EQ(Trim(" a b "), "a b");
    EXPECT_EQ(Trim("\xA1\xA1x\xA1\xA1"), "\xA1\xA1x\xA1\xA1");  // high bytes stay
    EXPECT_EQ(Trim(" \t\r\n"), "");
}

struct SameTextCase
{
    std::string a;
    std::string b;
    bool same;
    friend void PrintTo(const SameTextCase& c, std::ostream* os) { *os << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b); }
};

class SameTextTest : public testing::TestWithParam<SameTextCase>
{
};

TEST_P(SameTextTest, FoldsAsciiOnlyOutsideDoubleByteCharacters)
{
    EXPECT_EQ(SameText(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(SameText(GetParam().b, GetParam().a), GetParam().same);
}

// GBK: 0x81 0x61 and 0x81 0x41 are two different characters whose trail bytes are 'a' and 'A'.
INSTANTIATE_TEST_SUITE_P(
    Keys, SameTextTest,
    testing::Values(SameTextCase{"quote_SH000001", "quote_sh000001", true},
                    SameTextCase{"var_x=\"\xC9\xCF\xD6\xA4", "VAR_X=\"\xC9\xCF\xD6\xA4", true},
                    SameTextCase{"k=\"\x81\x61", "k=\"\x81\x41", false},
                    SameTextCase{"k=\"\x81\x61z", "K=\"\x81\x61Z", true},
                    SameTextCase{"\xC9\xCF", "\xC9\xCE", false},
                    SameTextCase{"ab", "abc", false},
                    SameTextCase{"", "", true},
                    SameTextCase{"[", "{", false}));

TEST(LineListTest, IndexOfReturnsFirstMatchFromTheTop)
{
    LineList list({"1.0", "key=\"\x81\x61", "KEY=\"\x81\x41", "key=\"\x81\x41"});
    EXPECT_EQ(list.IndexOf("KEY=\"\x81\x61"), 1);
    EXPECT_EQ(list.IndexOf("key=\"\x81\x41"), 2);
    EXPECT_EQ(list.IndexOf("missing"), -1);
}

} // namespace

namespace {

// Names as the quote service sends them, in GBK.
TEST(GbkTest, NamesDecodeAndFaultsBecomeReplacementCharacters)
{
    const struct
    {
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"CHINA MOBILE", "CHINA MOBILE"},
        {"\xC6\xBB\xB9\xFB", "\xE8\x8B\xB9\xE6\x9E\x9C"},                  // 苹果
        {"\xB2\xAE B", "\xE4\xBC\xAF B"},                                   // 伯 B
        {"\xFF\xC6\xBB", "\xEF\xBF\xBD\xE8\x8B\xB9"},                       // a byte no GBK text has, then 苹
        {"\xC6\xBB\xB9", "\xE8\x8B\xB9\xEF\xBF\xBD"},                       // cut off after a lead byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.gbk;
}

} // namespace
