/*
 * Checks that a history can be rebuilt from its journal, a header followed by one record of
 * changes per refresh. Changes come out of ApplyQuoteReply, are written by JournalRecord, read
 * back by ReadJournal and applied in order by ReplayChanges. Random histories are compared with a
 * plain list that takes the same replies, while fixed byte strings are cut short or altered to see
 * how much of a journal is still read.
 */
#include "HistoryGenerator.h"
#include "PlainHistory.h"

#include "engine/HistoryJournal.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <gtest/gtest.h>

using namespace varnex::engine;
using varnex::oracle::PlainPriceHistory;
using varnex::testing::HistoryGenerator;

namespace {

// Random histories and replies: the changes each refresh lists, replayed over the same starting
// text, give the plain list's result, failed replies included.
TEST(HistoryJournalTest, ReplayedChangesRebuildThePlainListsHistory)
{
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        HistoryGenerator generate(seed);
        const std::string text = generate.HistoryText();
        const char separator = generate.Separator();
        PriceHistory live;
        live.Load(text);
        PlainPriceHistory plain;
        plain.Load(text);
        std::string journal = JournalHeader("base");
        for (int r = 0; r < 8; ++r) {
            const std::string reply = generate.Reply();
            const RefreshOutcome outcome = ApplyQuoteReply(live, reply, separator);
            // The plain refresh may throw partway. Whatever it had entered by then stays in the
            // list, and the live history must match that too.
            try {
                varnex::oracle::UpdateHistoryFromReply(plain, reply, separator);
            } catch (const std::exception&) {
            }
            // Appended after a failed reply as well, even with no changes, so the count below is 8
            // for every seed.
            journal += JournalRecord(outcome.changes);
        }
        const auto contents = ReadJournal(journal);
        ASSERT_TRUE(contents);
        ASSERT_EQ(contents->records.size(), 8u);
        ASSERT_FALSE(contents->damagedTail);
        PriceHistory replayed;
        replayed.Load(text);
        for (const auto& record : contents->records)
            ReplayChanges(replayed, record);
        ASSERT_EQ(replayed.Entries(), plain.Entries()) << "seed " << seed;
        // Tells the two causes of a mismatch apart: if this holds and the check above does not,
        // the refresh is right and the journal lost something.
        ASSERT_EQ(live.Entries(), plain.Entries()) << "seed " << seed;
    }
}

TEST(HistoryJournalTest, AFaultyLineLeavesNothingToReplay)
{
    PriceHistory live;
    const auto outcome = ApplyQuoteReply(live, "var a x 1 2\nvar b=\"\";\n", '.');
    ASSERT_EQ(outcome.status, RefreshOutcome::Status::Updated);
    EXPECT_EQ(outcome.changes, (HistoryChanges{{"a", "2"}}));
    PriceHistory replayed;
    ReplayChanges(replayed, outcome.changes);
    EXPECT_EQ(replayed.Entries(), live.Entries());
    // Entries are flat, with a price ahead of its key: the change {"a", "2"} becomes "2", "a".
    EXPECT_EQ(live.Entries(), (std::vector<std::string>{"2", "a"}));
    // A journal of an earlier run may hold a key without a price: it is replayed as a key.
    ReplayChanges(replayed, {{"b=\"\";", std::nullopt}});
    // The key goes in alone, with no placeholder for its price, so entries can't be walked in
    // twos.
    EXPECT_EQ(replayed.Entries(), (std::vector<std::string>{"2", "a", "b=\"\";"}));
}

// Whatever length the file was cut at, the whole records before the cut are read, none after it.
TEST(HistoryJournalTest, ATornTailIsIgnoredAndNothingBeforeItIsLost)
{
    const std::vector<HistoryChanges> records{
        {{"quote_sh000001=\"\xC9\xCF", "3300.01"}, {"quote_sz399001=\"\xC9\xEE", "10100.5"}},
        {{"k", std::nullopt}},
        {},
        {{"quote_sh000001=\"\xC9\xCF", "3300.02"}}};
    const std::string header = JournalHeader("8:123:96:1.5");
    std::string bytes = header;
    std::vector<size_t> ends;
    for (const auto& record : records) {
        bytes += JournalRecord(record);
        ends.push_back(bytes.size());
    }
    // Runs up to and including the full size, so the uncut journal is covered too.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        const auto contents = ReadJournal(std::string_view(bytes).substr(0, cut));
        if (cut < header.size()) {
            EXPECT_FALSE(contents) << cut;
            continue;
        }
        ASSERT_TRUE(contents) << cut;
        EXPECT_EQ(contents->base, "8:123:96:1.5");
        // A record counts once its last byte is in: a cut at ends[1] gives 2, one byte less gives
        // 1.
        const size_t whole = static_cast<size_t>(std::count_if(ends.begin(), ends.end(), [cut](size_t end) { return end <= cut; }));
        ASSERT_EQ(contents->records.size(), whole) << cut;
        // Takes its length from the records read, so the size assertion above must come first to
        // keep it within the expected list.
        EXPECT_TRUE(std::equal(contents->records.begin(), contents->records.end(), records.begin()));
        EXPECT_EQ(contents->wholeBytes, whole == 0 ? header.size() : ends[whole - 1]);
        // A cut exactly at the end of the header or of a record leaves no damage to report.
        EXPECT_EQ(contents->damagedTail, cut != contents->wholeBytes);
    }
}

TEST(HistoryJournalTest, ACorruptedRecordEndsTheReading)
{
    std::string bytes = JournalHeader("base") + JournalRecord({{"k", "1"}});
    const size_t firstEnd = bytes.size();
    bytes += JournalRecord({{"k", "2"}}) + JournalRecord({{"k", "3"}});
    for (size_t flip = firstEnd; flip < bytes.size(); ++flip) {
        std::string damaged = bytes;
        // Flipping one bit guarantees a different byte, whatever stood there.
        damaged[flip] = static_cast<char>(damaged[flip] ^ 0x20);
        const auto contents = ReadJournal(damaged);
        ASSERT_TRUE(contents);
        ASSERT_GE(contents->records.size(), 1u) << flip;
        EXPECT_EQ(contents->records[0], (HistoryChanges{{"k", "1"}}));
        EXPECT_TRUE(contents->damagedTail) << flip;
        // Three records would mean the altered byte went unnoticed.
        EXPECT_LT(contents->records.size(), 3u) << flip;
    }
    // A damaged header makes no journal at all.
    std::string badHeader = bytes;
    badHeader[9] = 'x';
    EXPECT_FALSE(ReadJournal(badHeader));
    EXPECT_FALSE(ReadJournal("price.txt is not a journal"));
}

TEST(HistoryJournalTest, Crc32OfKnownText)
{
    // The well-known check value of the common CRC-32; another polynomial or bit order would give
    // a different number.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
}

} // namespace
