// The price history at scale: a refresh of 20 codes, loading and saving, memory after loading.
// The plain line list (the tests' oracle) is the baseline.

#include "PlainHistory.h"

#include "engine/AlertRules.h"
#include "engine/RecentPrices.h"
#include "engine/DataFiles.h"
#include "base/FileSystem.h"
#include "engine/HistoryJournal.h"
#include "engine/Holdings.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace varnex;

namespace {

constexpr int Codes = 20;

std::string Key(int stock)
{
    char code[16];
    std::snprintf(code, sizeof code, "sh6%05d", stock);
    return std::string("quote_") + code + "=\"\xB9\xC9\xC6\xB1";
}

// A history of about `entries` lines: 20 stocks, their prices grouped, as years of refreshes leave it.
const std::string& HistoryText(long entries)
{
    static std::map<long, std::string> made;
    auto& text = made[entries];
    if (!text.empty())
        return text;
    text.reserve(static_cast<size_t>(entries) * 10);
    const long perStock = entries / Codes - 1;
    char price[32];
    for (int stock = 0; stock < Codes; ++stock) {
        for (long i = 0; i < perStock; ++i) {
            const int length = std::snprintf(price, sizeof price, "%ld.%03ld\r\n", 10 + (i * 7 + stock) % 3000, i % 1000);
            text.append(price, static_cast<size_t>(length));
        }
        text += Key(stock) + "\r\n";
    }
    return text;
}

std::string Reply(long round)
{
    std::string body;
    for (int stock = 0; stock < Codes; ++stock)
        body += "var " + Key(stock) + ",10.00,10.00," + std::to_string(10 + round % 50) + ".25,11,9\";\n";
    return body;
}

template <class History>
void Refresh(benchmark::State& state)
{
    History history;
    history.Load(HistoryText(state.range(0)));
    long round = 0;
    std::vector<std::string> replies;
    for (int i = 0; i < 64; ++i)
        replies.push_back(Reply(i));
    std::optional<engine::ReplyError> fault;
    for (auto _ : state) {
        if constexpr (std::is_same_v<History, engine::PriceHistory>) {
            if (state.range(1))
                // The program's path: the text, its line records and the changes for the journal.
                benchmark::DoNotOptimize(engine::ApplyQuoteReply(history, replies[round++ % 64], '.'));
            else
                benchmark::DoNotOptimize(engine::UpdateHistoryFromReply(history, replies[round++ % 64], '.', fault));
        } else {
            benchmark::DoNotOptimize(oracle::UpdateHistoryFromReply(history, replies[round++ % 64], '.'));
        }
    }
    state.counters["entries"] = static_cast<double>(history.Count());
}

void RefreshCompact(benchmark::State& state) { Refresh<engine::PriceHistory>(state); }
void RefreshPlain(benchmark::State& state) { Refresh<oracle::PlainPriceHistory>(state); }

// The same 200 refreshes on both, so that both end at the same size (4000 entries more) and the
// comparison is made at equal sizes.
BENCHMARK(RefreshCompact)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshCompact)->Args({10'000'000, 0})->Args({10'000'000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshPlain)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Real-shaped reply lines: 20 Shanghai ones, or 5 each of Shanghai, Beijing, Hong Kong and the US.
std::string MarketLine(int stock, bool mixed, long round)
{
    const std::string price = std::to_string(10 + round % 50) + ".25";
    const int market = mixed ? stock % 4 : 0;
    char code[16];
    std::snprintf(code, sizeof code, "%05d", stock);
    std::string bids;
    for (int level = 0; level < 10; ++level)
        bids += ",100," + price;
    switch (market) {
    case 1:
        return std::string("var hq_str_bj92") + code + "=\"\xB9\xC9\xC6\xB1,10.00,10.00," + price + ",11,9," + price + "," + price
            + ",1024300,8620031.00" + bids + ",2026-12-16,10:15:03,00\";\n";
    case 2:
        return std::string("var hq_str_hk") + code + "=\"CHINA MOBILE,\xB9\xC9\xC6\xB1,10.000,10.000,11.000,9.000," + price
            + ",0.250,2.500," + price + "," + price + ",1577437824,19581550,10.551,6.610,85.000,60.100,2026/12/16,16:08\";\n";
    case 3:
        return std::string("var hq_str_gb_s") + code + "=\"\xB9\xC9\xC6\xB1," + price
            + ",2.50,2026-12-16 23:15:03,0.25,10.00,11.00,9.00,199.62,164.08,66224373,53018421,2880000000000,6.13,30.2,0.00,"
              "0.00,0.96,0.51,15550000000,63,0.00,0.00,0.00,Dec 16 10:15AM EST,Dec 15 04:00PM EST,10.00,1006244,1,2026,"
              "130258.0000,0.0000,0.0000,0.0000,0.0000,10.00\";\n";
    default:
        return "var hq_str_sh6" + std::string(code) + "=\"\xB9\xC9\xC6\xB1,10.00,10.00," + price + ",11,9," + price + "," + price
            + ",1024300,8620031.00" + bids + ",2026-12-16,10:15:03,00\";\n";
    }
}

// The program's whole refresh (text, line records, journal changes) of real-shaped lines.
void RefreshMarkets(benchmark::State& state)
{
    engine::PriceHistory history;
    history.Load(HistoryText(state.range(0)));
    std::vector<std::string> replies;
    for (long round = 0; round < 64; ++round) {
        std::string body;
        for (int stock = 0; stock < Codes; ++stock)
            body += MarketLine(stock, state.range(1) != 0, round);
        replies.push_back(std::move(body));
    }
    long round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ApplyQuoteReply(history, replies[round++ % 64], '.'));
    state.counters["entries"] = static_cast<double>(history.Count());
}
BENCHMARK(RefreshMarkets)->Args({10'000'000, 0})->Args({10'000'000, 1})->Unit(benchmark::kMicrosecond);

// The same stock as MarketLine's, in the second service's layout: fields cut at '~'.
std::string TildeMarketLine(int stock, long round)
{
    const std::string price = std::to_string(10 + round % 50) + ".25";
    char code[16];
    std::snprintf(code, sizeof code, "%05d", stock);
    static const char* const Variables[] = {"v_sh6", "v_bj92", "v_r_hk", "v_usS"};
    static const char* const Stamps[] = {"20261216101503", "20261216101503", "2026/12/16 16:08:10", "2026-12-16 10:15:03"};
    std::string line = std::string(Variables[stock % 4]) + code + "=\"1~\xB9\xC9\xC6\xB1~" + code + "~" + price + "~10.00~10.00";
    for (int field = 6; field < 30; ++field)
        line += "~" + price;
    return line + "~" + Stamps[stock % 4] + "~0.25~2.50~11.00~9.00~~1024300~8620~0.28~12.51~\";\n";
}

// The program's refresh of 20 codes of four markets, with the codes asked (as the feed applies a
// reply), answered by the first service (0) or by the second (1).
void RefreshByService(benchmark::State& state)
{
    engine::PriceHistory history;
    history.Load(HistoryText(state.range(0)));
    const bool second = state.range(1) != 0;
    std::vector<std::string> codes;
    static const char* const Prefixes[] = {"sh6", "bj92", "hk", "gb_s"};
    for (int stock = 0; stock < Codes; ++stock) {
        char code[16];
        std::snprintf(code, sizeof code, "%05d", stock);
        codes.push_back(Prefixes[stock % 4] + std::string(code));
    }
    std::vector<std::string> replies;
    for (long round = 0; round < 64; ++round) {
        std::string body;
        for (int stock = 0; stock < Codes; ++stock)
            body += second ? TildeMarketLine(stock, round) : MarketLine(stock, true, round);
        replies.push_back(std::move(body));
    }
    const engine::QuoteService& service = second ? engine::SecondService() : engine::FirstService();
    long round = 0;
    for (auto _ : state) {
        const auto outcome = engine::ApplyQuoteReply(history, replies[round++ % 64], '.', codes, service);
        if (!outcome.Updated())
            state.SkipWithError(outcome.reason.c_str());
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(RefreshByService)->Args({10'000'000, 0})->Args({10'000'000, 1})->Unit(benchmark::kMicrosecond);

// The same 20 stocks and 10 open-end funds beside them, each fund asked with its NAV and its
// estimate (two lines a fund), answered by the first service. The NAV's date moves on every 16th
// reply, as a day's NAV comes in: the history takes one entry a fund then, and none otherwise.
void RefreshWithFunds(benchmark::State& state)
{
    engine::PriceHistory history;
    history.Load(HistoryText(state.range(0)));
    constexpr int Funds = 10;
    std::vector<std::string> codes;
    static const char* const Prefixes[] = {"sh6", "bj92", "hk", "gb_s"};
    for (int stock = 0; stock < Codes; ++stock) {
        char code[16];
        std::snprintf(code, sizeof code, "%05d", stock);
        codes.push_back(Prefixes[stock % 4] + std::string(code));
    }
    for (int fund = 0; fund < Funds; ++fund)
        codes.push_back("of16" + std::to_string(1000 + fund));
    std::vector<std::string> replies;
    for (long round = 0; round < 64; ++round) {
        std::string body;
        for (int stock = 0; stock < Codes; ++stock)
            body += MarketLine(stock, true, round);
        char date[16];
        std::snprintf(date, sizeof date, "2026-11-%02ld", 1 + round / 16);
        const std::string estimate = std::to_string(1 + round % 50) + ".2345";
        for (int fund = 0; fund < Funds; ++fund) {
            const std::string digits = "16" + std::to_string(1000 + fund);
            body += "var hq_str_f_" + digits + "=\"\xBB\xF9\xBD\xF0,1." + std::to_string(1000 + round / 16) + ",2.2743,1.0999,"
                + date + ",387.846\";\n";
            body += "var hq_str_fu_" + digits + "=\"\xBB\xF9\xBD\xF0,14:50:00," + estimate + ",1.0999,2.2743,0,-1.7198,2026-11-"
                + std::to_string(10 + round / 16) + "," + estimate + ",-1.8452\";\n";
        }
        replies.push_back(std::move(body));
    }
    long round = 0;
    for (auto _ : state) {
        const auto outcome = engine::ApplyQuoteReply(history, replies[round++ % 64], '.', codes, engine::FirstService());
        if (!outcome.Updated())
            state.SkipWithError(outcome.reason.c_str());
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(RefreshWithFunds)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

std::string BenchDirectory()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnex-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    return dir;
}

// Bytes the program holds from the allocator: counted as allocated, so that memory the allocator
// keeps from earlier benchmarks does not hide what is measured.
long AllocatedBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// Load and save of "price.txt" through the program's own path (atomic save with fsync).
void LoadSave(benchmark::State& state)
{
    const engine::DataFiles files(BenchDirectory());
    const std::string& text = HistoryText(state.range(0));
    base::fs::WriteWholeFile(files.PathOf(engine::PriceFileName), text);
    for (auto _ : state) {
        engine::PriceHistory history;
        files.LoadPriceHistory(history);
        files.SavePriceHistory(history);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The same bytes read and written plainly: read whole, write whole, fsync.
void PlainReadWrite(benchmark::State& state)
{
    const std::string path = BenchDirectory() + "plain.txt";
    const std::string& text = HistoryText(state.range(0));
    base::fs::WriteWholeFile(path, text);
    for (auto _ : state) {
        std::string bytes = base::fs::ReadWholeFile(path);
        const int fd = ::open((path + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0)
                break;
            done += static_cast<size_t>(put);
        }
        ::fsync(fd);
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(LoadSave)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainReadWrite)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory that loading a 10^7-entry file adds, against the file's size.
void MemoryAfterLoad(benchmark::State& state)
{
    const std::string& text = HistoryText(state.range(0));
    const std::string path = BenchDirectory() + "memory.txt";
    base::fs::WriteWholeFile(path, text);
    double ratio = 0;
    for (auto _ : state) {
        const long before = AllocatedBytes();
        engine::PriceHistory history;
        history.Load(base::fs::ReadWholeFile(path));
        const long after = AllocatedBytes();
        ratio = static_cast<double>(after - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(history);
    }
    state.counters["memory_per_file_byte"] = ratio;
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}

BENCHMARK(MemoryAfterLoad)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Memory that entries added at run time take, against the bytes they add to the file:
// a day and more of refreshes of 20 codes over a small history.
void MemoryPerAddedEntry(benchmark::State& state)
{
    double ratio = 0;
    std::optional<engine::ReplyError> fault;
    for (auto _ : state) {
        engine::PriceHistory history;
        history.Load(HistoryText(10'000));
        const size_t fileBefore = history.Text().size();
        const long before = AllocatedBytes();
        for (long round = 0; round < state.range(0); ++round)
            benchmark::DoNotOptimize(engine::UpdateHistoryFromReply(history, Reply(round), '.', fault));
        const long after = AllocatedBytes();
        const size_t added = history.Text().size() - fileBefore;
        ratio = static_cast<double>(after - before) / static_cast<double>(added);
    }
    state.counters["memory_per_file_byte"] = ratio;
}

BENCHMARK(MemoryPerAddedEntry)->Arg(200'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One refresh's journal record of 20 changes, appended and flushed to the disk with fdatasync.
void JournalAppend(benchmark::State& state)
{
    engine::HistoryChanges changes;
    for (int stock = 0; stock < Codes; ++stock)
        changes.push_back({Key(stock), "3300.25"});
    const std::string record = engine::JournalRecord(changes);
    // Beside the build, on the disk the data files would be on, not in a memory file system.
    const std::string path = std::filesystem::current_path().string() + "/bench-journal";
    auto file = base::fs::AppendOnlyFile::Create(path, engine::JournalHeader("bench"));
    for (auto _ : state)
        file.AppendDurably(record);
    std::filesystem::remove(path);
}

BENCHMARK(JournalAppend)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The prices of one chart (a trading day at 8 s: 1800 of them) from a history of 10^7 entries.
void ChartSeriesAt(benchmark::State& state)
{
    engine::PriceHistory history;
    history.Load(HistoryText(state.range(0)));
    const std::string key = Key(Codes / 2);
    const size_t most = engine::TradingDayPoints(std::chrono::seconds(8));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::RecentPrices(history, key, most, '.'));
}

BENCHMARK(ChartSeriesAt)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// 100 alert rules, five on each of 20 codes, checked against one refresh's 20 line records; as on
// most refreshes, none of them fires.
void AlertCheck(benchmark::State& state)
{
    std::string rules;
    std::vector<engine::QuoteLine> lines;
    std::vector<std::string> codes;
    for (int stock = 0; stock < Codes; ++stock) {
        const std::string code = "sh6" + std::to_string(10000 + stock).substr(0, 5);
        codes.push_back(code);
        for (const char* rule : {" >= 20", " <= 5", " >= +9%", " <= -9%", " >= 15.50"})
            rules += code + rule + "\r\n";
        // As the refresh leaves them.
        engine::QuoteLine& line = lines.emplace_back();
        line.key = "quote_" + code + "=\"\xB9\xC9\xC6\xB1";
        line.code = code;
        line.name = "\xB9\xC9\xC6\xB1";
        line[engine::Figure::PreviousClose].text = "10.00";
        line[engine::Figure::Price].text = "10.12";
        line.percent = "1.20";
        line.direction = 1;
        line.shown = {"10.12", "10.10"};
        lines.back()[engine::Figure::Price].exact = engine::Decimal::Read("10.12");
        lines.back()[engine::Figure::PreviousClose].exact = engine::Decimal::Read("10.00");
    }
    engine::AlertWatch watch;
    std::vector<engine::AlertRule> parsed;
    for (auto& line : engine::ReadAlertLines(rules))
        parsed.push_back(*line.item);
    watch.SetRules(std::move(parsed));
    const std::tm at{};
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.Check(lines, codes, '.', at));
}

BENCHMARK(AlertCheck)->Unit(benchmark::kMicrosecond);

// "提醒" saved with 100 000 rules, one of them edited: the rules that stayed keep their state.
void AlertRulesSaved(benchmark::State& state)
{
    std::string text;
    for (int rule = 0; rule < 100'000; ++rule)
        text += "sh6" + std::to_string(10000 + rule % 90000).substr(0, 5) + " >= " + std::to_string(10 + rule / 90000) + "."
            + std::to_string(rule % 100) + "\r\n";
    const auto read = [](const std::string& rulesText) {
        std::vector<engine::AlertRule> rules;
        for (auto& line : engine::ReadAlertLines(rulesText))
            rules.push_back(*line.item);
        return rules;
    };
    const std::vector<engine::AlertRule> before = read(text);
    std::string edited = text;
    edited.replace(edited.find(">= 10.0"), 7, "<= 10.0");
    const std::vector<engine::AlertRule> after = read(edited);
    for (auto _ : state) {
        state.PauseTiming();
        engine::AlertWatch watch;
        watch.SetRules(before);
        std::vector<engine::AlertRule> next = after;
        state.ResumeTiming();
        watch.SetRules(std::move(next));
        benchmark::DoNotOptimize(watch.Armed(0));
    }
}

BENCHMARK(AlertRulesSaved)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 lots of 20 held stocks (five each), reckoned against a refresh of their 20 lines.
void HoldingsReckoned(benchmark::State& state)
{
    std::string holdings;
    std::string reply;
    for (int stock = 0; stock < Codes; ++stock) {
        char code[16];
        std::snprintf(code, sizeof code, "sh6%05d", stock);
        for (int lot = 0; lot < 5; ++lot)
            holdings += std::string(code) + " " + std::to_string(100 * (lot + 1)) + " 10." + std::to_string(lot) + "25"
                + (lot == 4 ? " 2026-12-16\r\n" : "\r\n");
        reply += MarketLine(stock, false, stock);
    }
    const auto lots = engine::LotsOf(engine::ReadHoldingLines(holdings));
    engine::PriceHistory history;
    const auto lines = engine::ApplyQuoteReply(history, reply, '.').lines;
    const auto now = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) + std::chrono::hours(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Reckon(lots, lines, now));
    state.counters["stocks"] = static_cast<double>(engine::Reckon(lots, lines, now).size());
}
BENCHMARK(HoldingsReckoned)->Unit(benchmark::kMicrosecond);

// Collects the runs so that one table of ratios can be printed at the end: of each benchmark its
// median over the repetitions, or its one run when it was run once.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.error_occurred || !(median || single))
                continue;
            const double seconds = run.GetAdjustedRealTime()
                / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // "LoadSave/10000000/iterations:3" is filed as "LoadSave/10000000".
            std::string name = run.run_name.str();
            if (const auto cut = name.find("/iterations:"); cut != std::string::npos)
                name.resize(cut);
            times[name] = seconds;
            for (const auto& [counterName, counter] : run.counters)
                counters[name + ":" + counterName] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

} // namespace

int main(int argc, char** argv)
{
    // Five repetitions of each benchmark unless the command line says otherwise (its flags come
    // after these and win): a row is their median, whatever ran before it.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregatesOnly = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args {argv[0], repetitions.data(), aggregatesOnly.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.times;
    std::printf("\n| measure | value | target | met |\n|---|---|---|---|\n");
    auto& c = reporter.counters;
    for (const char* size : {"10000", "100000", "1000000", "10000000"}) {
        const std::string compact = std::string("RefreshCompact/") + size + "/0";
        const std::string plain = std::string("RefreshPlain/") + size;
        if (!t.count(compact))
            continue;
        // The history grows as it is refreshed: the row names the sizes it started and ended at.
        std::printf("| refresh of 20 codes, from %s entries to %.0f | %.1f us", size, c[compact + ":entries"], t[compact] * 1e6);
        if (t.count(plain))
            std::printf(" (plain list %.0f us, over the same sizes)", t[plain] * 1e6);
        std::printf(" | <= 10 us | %s |\n", t[compact] <= 10e-6 ? "yes" : "NO");
    }
    if (t.count("RefreshCompact/10000000/1")) {
        const double full = t["RefreshCompact/10000000/1"];
        std::printf("| the same from 10^7 entries (to %.0f) with the line records and the journal's changes, as the program refreshes | %.1f us | <= 20 us | %s |\n",
                    c["RefreshCompact/10000000/1:entries"], full * 1e6, full <= 20e-6 ? "yes" : "NO");
    }
    if (t.count("RefreshMarkets/10000000/0") && t.count("RefreshMarkets/10000000/1")) {
        const double shanghai = t["RefreshMarkets/10000000/0"];
        const double mixed = t["RefreshMarkets/10000000/1"];
        std::printf("| the program's refresh of 20 real-shaped lines of four markets at 10^7 entries | %.1f us (20 Shanghai lines %.1f us, %.2fx) | <= 2x | %s |\n",
                    mixed * 1e6, shanghai * 1e6, mixed / shanghai, mixed <= 2 * shanghai ? "yes" : "NO");
    }
    if (t.count("RefreshByService/10000000/0") && t.count("RefreshByService/10000000/1")) {
        const double first = t["RefreshByService/10000000/0"];
        const double second = t["RefreshByService/10000000/1"];
        std::printf("| a refresh of 20 codes of four markets at 10^7 entries answered by the second service | %.1f us (by the first %.1f us, %.2fx) | <= 2x | %s |\n",
                    second * 1e6, first * 1e6, second / first, second <= 2 * first ? "yes" : "NO");
    }
    if (t.count("RefreshByService/10000000/0") && t.count("RefreshWithFunds/10000000")) {
        const double stocks = t["RefreshByService/10000000/0"];
        const double funds = t["RefreshWithFunds/10000000"];
        std::printf("| a refresh of 20 stocks and 10 open-end funds (NAV and estimate each) at 10^7 entries | %.1f us (the 20 stocks alone %.1f us, %.2fx) | <= 1.5x | %s |\n",
                    funds * 1e6, stocks * 1e6, funds / stocks, funds <= 1.5 * stocks ? "yes" : "NO");
    }
    if (t.count("ChartSeriesAt/10000000")) {
        std::printf("| the prices of one chart (1800) at 10^7 entries | %.1f us | <= 50 us | %s |\n",
                    t["ChartSeriesAt/10000000"] * 1e6, t["ChartSeriesAt/10000000"] <= 50e-6 ? "yes" : "NO");
    }
    if (t.count("AlertCheck")) {
        std::printf("| 100 alert rules checked against a refresh of 20 lines, in exact decimals | %.2f us | <= 4 us | %s |\n",
                    t["AlertCheck"] * 1e6, t["AlertCheck"] <= 4e-6 ? "yes" : "NO");
    }
    if (t.count("HoldingsReckoned")) {
        std::printf("| 100 lots reckoned against a refresh of 20 lines, in exact decimals | %.2f us | <= 2 us | %s |\n",
                    t["HoldingsReckoned"] * 1e6, t["HoldingsReckoned"] <= 2e-6 ? "yes" : "NO");
    }
    if (t.count("AlertRulesSaved")) {
        std::printf("| 100 000 alert rules saved again, one of them edited | %.0f ms | <= 300 ms | %s |\n",
                    t["AlertRulesSaved"] * 1e3, t["AlertRulesSaved"] <= 0.3 ? "yes" : "NO");
    }
    if (t.count("JournalAppend")) {
        std::printf("| journal: one refresh's record appended and flushed (fdatasync) | %.0f us | <= 20 ms | %s |\n",
                    t["JournalAppend"] * 1e6, t["JournalAppend"] <= 20e-3 ? "yes" : "NO");
    }
    if (t.count("LoadSave/10000000") && t.count("PlainReadWrite/10000000")) {
        const double ratio = t["LoadSave/10000000"] / t["PlainReadWrite/10000000"];
        std::printf("| load + save of 10^7 entries | %.0f ms (plain read + write %.0f ms, %.2fx) | <= 1.3x | %s |\n",
                    t["LoadSave/10000000"] * 1e3, t["PlainReadWrite/10000000"] * 1e3, ratio, ratio <= 1.3 ? "yes" : "NO");
    }
    if (reporter.counters.count("MemoryAfterLoad/10000000:memory_per_file_byte")) {
        const double ratio = reporter.counters["MemoryAfterLoad/10000000:memory_per_file_byte"];
        std::printf("| memory after loading 10^7 entries (%.0f MB file) | %.2fx the file | <= 1.1x | %s |\n",
                    reporter.counters["MemoryAfterLoad/10000000:file_MB"], ratio, ratio <= 1.1 ? "yes" : "NO");
    }
    if (reporter.counters.count("MemoryPerAddedEntry/200000:memory_per_file_byte")) {
        const double ratio = reporter.counters["MemoryPerAddedEntry/200000:memory_per_file_byte"];
        std::printf("| memory of entries added while running (4 million) | %.2fx their bytes in the file | <= 2x | %s |\n",
                    ratio, ratio <= 2 ? "yes" : "NO");
    }
    std::error_code ignored;
    std::filesystem::remove_all(BenchDirectory(), ignored);
    return 0;
}
