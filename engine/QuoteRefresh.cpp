#include "engine/QuoteRefresh.h"

#include "engine/Errors.h"
#include "engine/Funds.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteReader.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>

namespace varnex::engine {

namespace {

constexpr int MostPricesShown = 6;
// A price has at most this many significant digits; a longer number is no quote.
constexpr int MostPriceDigits = 20;

// The digits of a number's text that count: those after its leading zeros, up to an exponent.
int SignificantDigits(std::string_view text)
{
    int digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (!IsAsciiDigit(c))
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

bool IsZero(const std::optional<long double>& value)
{
    return value && *value == 0;
}

// The percent change of a price against the previous close token; a close that is not a number or
// is zero is the line's fault, told in fault.
std::optional<long double> PercentChange(long double price, std::string_view closeToken, int lineNumber,
                                         char decimalSeparator, std::optional<ReplyError>& fault)
{
    const auto previousClose = ReadNumber(closeToken, decimalSeparator);
    const RefreshFailure invalidClose{RefreshFailure::Kind::PreviousCloseInvalid, 0, lineNumber, {}};
    if (!previousClose) {
        fault.emplace("'" + std::string(closeToken) + "' is not a valid floating point value", invalidClose);
        return std::nullopt;
    }
    const CheckedValue difference = TrySubtract(price, *previousClose);
    const CheckedValue ratio = difference.fault ? difference : TryDivide(difference.value, *previousClose);
    const CheckedValue percent = ratio.fault ? ratio : TryMultiply(ratio.value, 100.0L);
    if (percent.fault) {
        fault.emplace(percent.fault, invalidClose);
        return std::nullopt;
    }
    return percent.value;
}

// A record read again from nothing, keeping the room its strings have (a caller that wants no
// records reuses one).
void Clear(QuoteLine& record)
{
    record.key.clear();
    record.code.clear();
    record.market = &ChinaMarket();
    record.name.clear();
    record.englishName.clear();
    for (FigureValue& figure : record.figures) {
        figure.text.clear();
        figure.exact.reset();
    }
    record.percent.clear();
    record.direction = 0;
    record.shown.clear();
    record.tradeDate.clear();
    record.tradeTime.clear();
    record.state = QuoteLine::State::Traded;
    record.failure = {};
    record.fund.reset();
}

// A record's line of the ticker text: the percent, then the prices shown, each with its comma.
void AppendDigits(std::string& text, const QuoteLine& record)
{
    using State = QuoteLine::State;
    const bool navFund = record.fund ? !record.fund->moneyMarket : record.market->funds;
    if (record.state == State::Missing
        || ((record.state == State::Recorded || record.Faulty() || record.NoTrade() || navFund) && record.shown.empty())) {
        text += record.code;
        text += " --";
        return;
    }
    if (!record.percent.empty()) {
        text += record.percent;
        text += " | ";
    }
    for (const std::string& price : record.shown) {
        text += price;
        text += ',';
    }
}

void AppendLineText(std::string& text, const QuoteLine& record)
{
    AppendDigits(text, record);
    text += "\r\n";
}

} // namespace

std::string LineText(const QuoteLine& record)
{
    std::string text;
    AppendDigits(text, record);
    return text;
}

namespace {

// A line read, and what its figures say of it.
struct CheckedLine
{
    long double percent = 0;
    bool minusOne = false; // a price of -1: recorded, and shows nothing (-1 ends a walk)
    bool noTrade = false;  // a price of zero, or a stock suspended or delisted
    bool noClose = false;  // no trade, and a close of zero beside it (a halted stock)
    bool fund = false;     // a fund's line: its NAVs are recorded by their dates
};

// A reply line read into its record and checked; nothing when it is the line's own fault, told in
// lineFault.
std::optional<CheckedLine> ReadAndCheck(const QuoteService& service, std::string_view line, std::string_view askedCode,
                                        std::string_view companion, int lineNumber, bool full, char decimalSeparator,
                                        QuoteLine& record, std::optional<ReplyError>& lineFault)
{
    if (!ReadReplyLine(service, line, askedCode, lineNumber, full, record, lineFault))
        return std::nullopt;
    if (record.fund) {
        if (!companion.empty())
            service.reader->ReadCompanion(service, companion, record);
        CheckedLine checked;
        checked.fund = true;
        return checked;
    }
    const std::string& price = record.Text(Figure::Price);
    const auto readPrice = ReadNumber(price, decimalSeparator);
    if (!readPrice || SignificantDigits(price) > MostPriceDigits) {
        // Not a price ("inf", "nan", 4000 digits): nothing of it is recorded or shown.
        lineFault.emplace("'" + price + "' is not a valid price",
                          RefreshFailure{RefreshFailure::Kind::PriceInvalid, 0, lineNumber, record.code});
        return std::nullopt;
    }
    CheckedLine checked;
    checked.minusOne = *readPrice == -1.0L;
    checked.noTrade = *readPrice == 0 || record.state != QuoteLine::State::Traded;
    const std::string& close = record.Text(Figure::PreviousClose);
    checked.noClose = checked.noTrade && IsZero(ReadNumber(close, decimalSeparator));
    if (checked.minusOne || checked.noClose)
        return checked;
    // A close that cannot be one is the line's fault, whether it traded or not.
    const auto percent = PercentChange(*readPrice, close, lineNumber, decimalSeparator, lineFault);
    if (!percent)
        return std::nullopt;
    checked.percent = *percent;
    return checked;
}

// The line's own fault: its record keeps its code and name, nothing else.
void KeepOnlyTheFault(QuoteLine& record, const ReplyError& lineFault)
{
    RefreshFailure failure = lineFault.Failure();
    if (failure.code.empty())
        failure.code = record.code;
    record.SetFault(std::move(failure));
    record.key.clear();
    for (FigureValue& figure : record.figures) {
        figure.text.clear();
        figure.exact.reset();
    }
    record.percent.clear();
    record.direction = 0;
    record.shown.clear();
}

// The figures besides the price and the close, as exact decimals where they read as such.
void ReadTheOtherFigures(QuoteLine& record, char decimalSeparator)
{
    for (size_t figure = static_cast<size_t>(Figure::PreviousClose) + 1; figure < FigureCount; ++figure) {
        FigureValue& value = record.figures[figure];
        if (!value.text.empty())
            value.exact = Decimal::Read(value.text, decimalSeparator);
    }
}

// A Shanghai, Shenzhen or Beijing stock's trail goes on under the key it has, should a service
// word its name otherwise than before: the other service, or a rename. The key's place in the
// history, where it had to be looked up for that; else nothing, and the caller looks it up.
std::optional<PriceHistory::Pos> KeepTheTrailsKey(const PriceHistory& history, QuoteLine& record)
{
    // (A key that could be read as a number is matched whole, as the history finds such keys.)
    const size_t quote = record.key.find('"');
    if (quote == std::string::npos || LooksNumeric(record.key) || record.market != &ChinaMarket()
        || MarketOfCode(record.code) != &ChinaMarket())
        return std::nullopt;
    if (const auto found = history.Find(record.key))
        return found;
    const auto earlier = history.FindStartingWith(std::string_view(record.key).substr(0, quote + 1));
    if (earlier)
        record.key = history.Entry(*earlier);
    return earlier;
}

// The prices shown after the percent: up to six, newest first, from this entry up, until one that
// is not a price (or is -1).
void ShowPricesFrom(const PriceHistory& history, std::optional<PriceHistory::Pos> newest, char decimalSeparator,
                    QuoteLine& record)
{
    if (!newest)
        return;
    history.WalkUp(*newest, [&](std::string_view entry) {
        if (!IsPriceOtherThanMinusOne(entry, decimalSeparator))
            return false;
        record.shown.emplace_back(entry);
        return record.shown.size() < MostPricesShown;
    });
}

// Nothing traded (a suspended stock's price is its close): the history stays as it is; 0.00 and
// the prices recorded before, else the close it will open against, else (no close) "CODE --".
void ShowNoTrade(const PriceHistory& history, const CheckedLine& checked, char decimalSeparator,
                 std::optional<PriceHistory::Pos> keyPos, QuoteLine& record)
{
    if (record.state == QuoteLine::State::Traded)
        record.state = QuoteLine::State::NoTrade;
    record.percent = FormatTwoDecimals(0, decimalSeparator);
    if (!keyPos)
        keyPos = history.Find(record.key);
    if (keyPos)
        ShowPricesFrom(history, history.Prev(*keyPos), decimalSeparator, record);
    if (record.shown.empty() && checked.noClose)
        record.percent.clear();
    else if (record.shown.empty())
        record.shown.push_back(record.Text(Figure::PreviousClose));
}

// A trade: its price right above the key that closes the stock's group, then the percent and the
// prices shown.
void RecordTrade(PriceHistory& history, const CheckedLine& checked, char decimalSeparator, bool exact,
                 HistoryChanges* changes, std::optional<PriceHistory::Pos> keyPos, QuoteLine& record)
{
    if (!keyPos)
        keyPos = history.Find(record.key);
    if (!keyPos)
        keyPos = history.Append(record.key);
    FigureValue& price = record[Figure::Price];
    const PriceHistory::Pos pos = history.InsertBefore(*keyPos, price.text);
    if (changes)
        changes->push_back({record.key, price.text});
    if (checked.minusOne)
        return;
    if (exact) { // what alerts and holdings reckon with
        price.exact = Decimal::Read(price.text, decimalSeparator);
        record[Figure::PreviousClose].exact = Decimal::Read(record.Text(Figure::PreviousClose), decimalSeparator);
    }
    // As shown: a change that rounds to 0.00 has no direction.
    bool zero = false;
    record.percent = FormatTwoDecimals(checked.percent, decimalSeparator, &zero);
    record.direction = zero ? 0 : checked.percent < 0 ? -1 : 1;
    record.shown.push_back(price.text);
    ShowPricesFrom(history, history.Prev(pos), decimalSeparator, record);
}

// Up to six NAVs of a fund, newest first, from this entry up, until one that is not a fund's entry.
void ShowNavsFrom(const PriceHistory& history, std::optional<PriceHistory::Pos> newest, QuoteLine& record)
{
    if (!newest)
        return;
    history.WalkUp(*newest, [&](std::string_view entry) {
        const auto parts = ReadFundEntry(entry);
        if (!parts)
            return false;
        record.shown.emplace_back(parts->nav);
        return record.shown.size() < MostPricesShown;
    });
}

// A fund's line: its NAV recorded once for its date (a refresh that brings the same NAV date again
// records nothing, nor one that brings an older date), then its percent against the previous NAV,
// or the service's own percent where it gives no previous NAV, and its NAVs newest first. A
// money-market fund shows its income and yield: nothing recorded, nothing shown from the history.
// The estimate is never recorded.
void RecordFund(PriceHistory& history, char decimalSeparator, HistoryChanges* changes, QuoteLine& record)
{
    FundQuote& fund = *record.fund;
    const auto exact = [decimalSeparator](FigureValue& value) {
        if (!value.text.empty())
            value.exact = Decimal::Read(value.text, decimalSeparator);
    };
    exact(fund.estimate);
    if (fund.moneyMarket) {
        exact(fund.income);
        exact(fund.yield);
        return;
    }
    FigureValue& nav = record[Figure::Price];
    auto navValue = ReadNumber(nav.text, decimalSeparator);
    const bool hasNav = navValue && *navValue > 0 && !fund.navDate.empty() && SignificantDigits(nav.text) <= MostPriceDigits;
    auto keyPos = history.Find(record.key);
    if (hasNav) {
        if (!keyPos)
            keyPos = history.Append(record.key);
        const auto newest = history.Prev(*keyPos);
        const auto recorded = newest ? ReadFundEntry(history.Entry(*newest)) : std::nullopt;
        if (!recorded || recorded->date < fund.navDate) {
            std::string entry = FundEntry(nav.text, fund.navDate);
            history.InsertBefore(*keyPos, entry);
            if (changes)
                changes->push_back({record.key, std::move(entry)});
        } else if (recorded->date > fund.navDate) {
            // A service that lags behind the NAV recorded: the line stands for the recorded one.
            ShowNavsFrom(history, newest, record);
            fund.navDate = recorded->date;
            fund.changePercent.clear();
            nav.text = record.shown.front();
            record[Figure::PreviousClose].text = record.shown.size() > 1 ? record.shown[1] : std::string();
            navValue = ReadNumber(nav.text, decimalSeparator);
            record.shown.clear();
            if (!navValue) {
                ShowNavsFrom(history, newest, record);
                return;
            }
        }
        nav.exact = Decimal::Read(nav.text, decimalSeparator);
        FigureValue& previous = record[Figure::PreviousClose];
        previous.exact = previous.text.empty() ? std::nullopt : Decimal::Read(previous.text, decimalSeparator);
        std::optional<ReplyError> noClose;
        std::optional<long double> percent;
        if (previous.exact && previous.exact->Sign() > 0)
            percent = PercentChange(*navValue, previous.text, 0, decimalSeparator, noClose);
        else
            percent = ReadNumber(fund.changePercent, '.');
        if (percent) {
            bool zero = false;
            record.percent = FormatTwoDecimals(*percent, decimalSeparator, &zero);
            record.direction = zero ? 0 : *percent < 0 ? -1 : 1;
        }
    }
    if (keyPos)
        ShowNavsFrom(history, history.Prev(*keyPos), record);
}

// The history updated from a reply of the service, line by line: each line read into a record,
// then its price recorded and the prices shown taken from the history. askedByLine, when given,
// holds the code of the list each line answers, by line. A line's own fault stays on its line: it
// records nothing and shows "CODE --", and the others go on. Only a reply with no line that reads
// (and one at least that is not an unknown code) is the reply's fault, told in fault; such a reply
// recorded nothing, as none of its lines could be.
std::string UpdateHistory(PriceHistory& history, std::string_view body, char decimalSeparator,
                          std::optional<ReplyError>& fault, HistoryChanges* changes, std::vector<QuoteLine>* lines,
                          const QuoteService& service, const std::vector<std::string_view>* askedByLine,
                          const std::vector<std::string_view>* companionByLine = nullptr)
{
    fault.reset();
    std::string tickerText;
    tickerText.reserve(body.size() / 2);
    // One record per reply line at the most, so neither list grows while it is filled.
    const auto replyLines = static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1;
    if (changes)
        changes->reserve(changes->size() + replyLines);
    if (lines)
        lines->reserve(lines->size() + replyLines);
    QuoteLine scratch; // the one record of a caller that wants none
    std::optional<ReplyError> lineFault;
    std::optional<ReplyError> firstFault; // the first that is not an unknown code
    bool anyRead = false;
    int lineNumber = 0;
    ForEachLine(body, [&](std::string_view rawLine) {
        ++lineNumber;
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            return;
        QuoteLine& record = lines ? lines->emplace_back() : scratch;
        if (!lines)
            Clear(record);
        const std::string_view askedCode =
            askedByLine && static_cast<size_t>(lineNumber) <= askedByLine->size() ? (*askedByLine)[lineNumber - 1] : "";
        const std::string_view companion = companionByLine && static_cast<size_t>(lineNumber) <= companionByLine->size()
            ? (*companionByLine)[lineNumber - 1]
            : "";
        lineFault.reset();
        // No records: no dates, no names.
        const auto checked = ReadAndCheck(service, line, askedCode, companion, lineNumber, lines != nullptr,
                                          decimalSeparator, record, lineFault);
        if (!checked) {
            if (!firstFault && lineFault->Failure().kind != RefreshFailure::Kind::NoQuote)
                firstFault = lineFault;
            KeepOnlyTheFault(record, *lineFault);
        } else {
            anyRead = true;
            if (lines)
                ReadTheOtherFigures(record, decimalSeparator);
            const auto keyPos = KeepTheTrailsKey(history, record);
            record.shown.reserve(MostPricesShown);
            if (checked->fund)
                RecordFund(history, decimalSeparator, changes, record);
            else if (checked->noTrade)
                ShowNoTrade(history, *checked, decimalSeparator, keyPos, record);
            else
                RecordTrade(history, *checked, decimalSeparator, lines != nullptr, changes, keyPos, record);
        }
        AppendLineText(tickerText, record);
    });
    if (!anyRead && firstFault) {
        fault = std::move(firstFault);
        tickerText.clear();
    }
    return tickerText;
}

} // namespace

std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   std::optional<ReplyError>& fault, HistoryChanges* changes,
                                   std::vector<QuoteLine>* lines)
{
    return UpdateHistory(history, body, decimalSeparator, fault, changes, lines, FirstService(), nullptr);
}

std::string QuoteBaseUrlFor(const QuoteService& service, std::string_view hostAndPort)
{
    return "http://" + std::string(hostAndPort) + std::string(service.path);
}

QuoteRequest QuoteRequestFor(const LineList& codes, const QuoteService& service, std::string_view baseUrl)
{
    QuoteRequest request;
    request.codeLines = codes.Count();
    const std::string base(baseUrl);
    std::string parameter;
    size_t inRequest = 0;
    std::string narrowed;
    for (const auto& line : codes.Lines()) {
        std::string_view code = Trim(line);
        if (HasWideForms(code)) { // typed with a Chinese input method
            narrowed = NarrowWidth(code);
            code = Trim(narrowed);
        }
        if (code.empty())
            continue;
        request.codes.emplace_back(code);
        const auto form = ServiceCodeFor(service, code);
        if (!form)
            continue; // not asked of this service: it shows as a line the reply did not answer
        if (service.mostCodes != 0 && inRequest == service.mostCodes) {
            request.urls.push_back(base + parameter);
            parameter.clear();
            inRequest = 0;
        }
        if (!parameter.empty())
            parameter += service.separator;
        parameter += *form;
        ++inRequest;
        if (const auto companion = service.reader->CompanionCodeFor(code)) {
            parameter += service.separator;
            parameter += *companion;
            ++inRequest;
        }
    }
    if (!parameter.empty())
        request.urls.push_back(base + parameter);
    if (!request.urls.empty())
        request.url = request.urls.front();
    return request;
}

bool NotTradedYet(const QuoteLine& line, market::Instant now)
{
    const Market& market = *line.market;
    char pricedBy[16];
    std::snprintf(pricedBy, sizeof pricedBy, "%02d:%02d:00", static_cast<int>(market.pricedBy.count() / 60),
                  static_cast<int>(market.pricedBy.count() % 60));
    if (!line.tradeTime.empty())
        return line.tradeTime < pricedBy;
    return market::LocalTimeOfDay(market, now) + ":00" < pricedBy;
}

std::vector<QuoteLine> RecordedLines(const PriceHistory& history, const std::vector<std::string>& codes,
                                     char decimalSeparator, std::string* text)
{
    std::vector<QuoteLine> lines;
    lines.reserve(codes.size());
    for (const std::string& code : codes) {
        QuoteLine& line = lines.emplace_back();
        line.code = code;
        if (const Market* market = MarketOfCode(code))
            line.market = market;
        // The key the refreshes keep the stock under ("hq_str_gb_brk.b" for "gb_brk$b"), else one an
        // earlier version kept it under, as the code was written.
        const std::string variable = std::string(QuoteVariablePrefix) + KeyCode(code);
        const std::string written = std::string(QuoteVariablePrefix) + ServiceCode(code);
        auto key = history.Find(variable);
        if (!key)
            key = history.FindStartingWith(variable + "=\"");
        if (!key && written != variable)
            key = history.Find(written);
        const auto newest = key ? history.Prev(*key) : std::nullopt;
        if (line.market->funds)
            ShowNavsFrom(history, newest, line);
        else if (newest)
            history.WalkUp(*newest, [&](std::string_view entry) {
                if (!IsPriceOtherThanMinusOne(entry, decimalSeparator))
                    return false;
                line.shown.emplace_back(entry);
                return line.shown.size() < MostPricesShown;
            });
        line.state = QuoteLine::State::Recorded;
        if (!line.shown.empty()) {
            line.key = history.Entry(*key);
            FigureValue& price = line[Figure::Price];
            price.text = line.shown.front();
            // Exact, for the holdings' figures as of this price; never for an alert, which waits
            // for a trade.
            price.exact = Decimal::Read(price.text, decimalSeparator);
            if (const size_t quote = line.key.find("=\""); quote != std::string::npos)
                line.name = line.key.substr(quote + 2);
        }
        if (text)
            AppendLineText(*text, line);
    }
    return lines;
}

namespace {

RefreshOutcome ApplyReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                          const QuoteService& service, const std::vector<std::string_view>* askedByLine,
                          const std::vector<std::string_view>* companionByLine = nullptr)
{
    RefreshOutcome outcome;
    outcome.decimalSeparator = decimalSeparator;
    outcome.service = &service;
    try {
        std::optional<ReplyError> fault;
        outcome.text =
            UpdateHistory(history, body, decimalSeparator, fault, &outcome.changes, &outcome.lines, service, askedByLine,
                          companionByLine);
        if (!fault) {
            outcome.status = RefreshOutcome::Status::Updated;
            for (auto& line : outcome.lines) {
                line.service = &service;
                if (!line.tradeDate.empty())
                    outcome.tradeDates.emplace_back(line.tradeDate, line.market);
                // A fund trades on no day; its estimate is dated by the exchange's trading day.
                else if (line.fund && !line.fund->estimateDate.empty())
                    outcome.tradeDates.emplace_back(line.fund->estimateDate, line.market);
            }
            return outcome;
        }
        outcome.lines.clear();
        // The reply is outside our control: the text stays, the next refresh tries again.
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = fault->what();
        outcome.failure = fault->Failure();
    } catch (const std::exception& e) {
        outcome.lines.clear();
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = e.what();
        outcome.failure.kind = RefreshFailure::Kind::Reply;
    }
    outcome.tradeDates = TradeDatesIn(body, service);
    return outcome;
}

} // namespace

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator)
{
    return ApplyReply(history, body, decimalSeparator, FirstService(), nullptr);
}

AskedLines AskedLinesOf(std::string_view body, const std::vector<std::string>& codes, const QuoteService& service)
{
    // Each asked code in the service's form, folded, with the places in the list that still wait
    // for a line. A code the service has no form for is not asked of it.
    // The second lines some codes are asked with (a fund's estimate) wait here too, by the code's
    // index plus the number of codes.
    std::unordered_map<std::string, std::vector<size_t>> waiting;
    bool anyCompanion = false;
    for (size_t i = codes.size(); i-- > 0;) {
        if (const auto form = ServiceCodeFor(service, codes[i]))
            waiting[LowerAscii(*form)].push_back(i); // the first place last: taken from the back
        if (const auto companion = service.reader->CompanionCodeFor(codes[i])) {
            waiting[LowerAscii(*companion)].push_back(codes.size() + i);
            anyCompanion = true;
        }
    }
    std::vector<size_t> lineOfCode(anyCompanion ? codes.size() : 0, 0);
    std::vector<bool> answered(codes.size(), false);
    AskedLines asked;
    std::string folded;
    const auto answering = [&](std::string_view line) -> std::string_view {
        if (line.empty())
            return {};
        const std::string_view code = AnsweredCode(service, line);
        if (code.empty() || code.size() > 32)
            return {};
        folded.assign(code);
        for (char& c : folded)
            c = ToAsciiLower(c);
        const auto found = waiting.find(folded);
        if (found == waiting.end() || found->second.empty())
            return {};
        const size_t index = found->second.back();
        found->second.pop_back();
        if (index >= codes.size()) { // a second line: it goes with its code's line, not on its own
            asked.companions.emplace_back(index - codes.size(), line);
            return {};
        }
        answered[index] = true;
        asked.codeOfLine.back() = codes[index];
        if (anyCompanion)
            lineOfCode[index] = asked.codeOfLine.size();
        return line;
    };
    ForEachLine(body, [&](std::string_view rawLine) {
        // A line dropped leaves an empty one, so that a fault names the reply's own line number.
        asked.codeOfLine.emplace_back();
        const std::string_view line = Trim(rawLine);
        const std::string_view kept = answering(line);
        asked.body += kept;
        asked.body += '\n';
        if (kept.empty() && AnsweredCode(service, line) == service.noMatchCode && !service.noMatchCode.empty())
            asked.noMatch = true;
    });
    if (anyCompanion)
        asked.companionOfLine.resize(asked.codeOfLine.size());
    for (const auto& [code, line] : asked.companions)
        if (lineOfCode[code] != 0)
            asked.companionOfLine[lineOfCode[code] - 1] = line;
    for (size_t i = 0; i < codes.size(); ++i)
        if (!answered[i])
            asked.unanswered.push_back(i);
    return asked;
}

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                               const std::vector<std::string>& codes, const QuoteService& service)
{
    const AskedLines asked = AskedLinesOf(body, codes, service);
    const auto rejected = [&](RefreshFailure failure, std::string reason) {
        RefreshOutcome outcome;
        outcome.decimalSeparator = decimalSeparator;
        outcome.service = &service;
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = std::move(reason);
        outcome.failure = std::move(failure);
        outcome.codes = codes;
        return outcome;
    };
    // A code the service says it does not know is that line's fault, not the reply's.
    if (asked.unanswered.size() == codes.size() && !codes.empty() && !asked.noMatch)
        return rejected({RefreshFailure::Kind::NoAskedQuotes, 0, 0, {}},
                        body.find_first_not_of(" \t\r\n") == std::string_view::npos ? "Empty reply"
                                                                                   : "No line of an asked code");
    RefreshOutcome outcome =
        ApplyReply(history, asked.body, decimalSeparator, service, &asked.codeOfLine, &asked.companionOfLine);
    outcome.codes = codes;
    if (!outcome.Updated() || asked.unanswered.empty())
        return outcome;
    // Each code left without a line shows at its place in the list, stale: unknown to the service
    // when it said it knows a code asked for by none (its line names no code).
    for (const size_t index : asked.unanswered) {
        QuoteLine missing;
        missing.code = codes[index];
        missing.service = &service;
        if (const Market* market = MarketOfCode(missing.code))
            missing.market = market;
        if (asked.noMatch)
            missing.SetFault({RefreshFailure::Kind::NoQuote, 0, 0, missing.code});
        else
            missing.state = QuoteLine::State::Missing;
        const size_t at = std::min(index, outcome.lines.size());
        outcome.lines.insert(outcome.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(missing));
    }
    outcome.text.clear();
    for (const QuoteLine& line : outcome.lines)
        AppendLineText(outcome.text, line);
    return outcome;
}

} // namespace varnex::engine
