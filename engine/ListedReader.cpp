#include "engine/ListedReader.h"

#include "engine/Errors.h"
#include "engine/QuoteReader.h"
#include "engine/ReplyFields.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace varnex::engine {

using namespace reply;

namespace {

// The tokenizer's walk. each(raw, quoted) gets every token in order: raw is the token's bytes as
// they stand in the line, without the quotes of a quoted token, in which a doubled quote still
// stands for one. Returning false from each ends the walk.
template <typename Each>
void ForEachQuoteToken(std::string_view line, Each each)
{
    const size_t n = line.size();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(static_cast<unsigned char>(line[i])))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        bool more = true;
        if (line[i] == '"') {
            const size_t start = ++i;
            // Up to the next lone quote. An unclosed quote runs to the end.
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            more = each(line.substr(start, i - start), true);
            if (i < n)
                ++i; // the closing quote
        } else {
            const size_t start = i;
            while (i < n && line[i] != ',' && !IsBlankOrControl(static_cast<unsigned char>(line[i])))
                ++i;
            more = each(line.substr(start, i - start), false);
        }
        if (!more)
            return;
        skipBlanks();
        if (i < n && line[i] == ',') {
            if (i == n - 1 && !each(std::string_view(), false))
                return;
            ++i;
            skipBlanks();
        }
    }
}

void AppendToken(std::string& out, std::string_view raw, bool quoted)
{
    if (!quoted || raw.find('"') == std::string_view::npos) {
        out.append(raw);
        return;
    }
    for (size_t k = 0; k < raw.size(); ++k) {
        out += raw[k];
        if (raw[k] == '"')
            ++k; // a doubled quote stands for one
    }
}

// The first tokens of a reply line, as views; a quoted token with doubled quotes is unescaped
// into storage of its own. Built in place and never moved, so the views stay valid.
struct LeadingTokens
{
    static constexpr size_t Needed = 5; // the key is token 1, the previous close 3, the price 4
    static constexpr size_t Most = 10;  // and the other figures up to the volume at 9

    LeadingTokens(std::string_view line, size_t wanted)
    {
        ForEachQuoteToken(line, [this, wanted](std::string_view raw, bool quoted) {
            if (quoted && raw.find('"') != std::string_view::npos) {
                AppendToken(unescaped[count], raw, quoted);
                views[count] = unescaped[count];
            } else {
                views[count] = raw;
            }
            return ++count < wanted;
        });
    }
    LeadingTokens(const LeadingTokens&) = delete;
    LeadingTokens& operator=(const LeadingTokens&) = delete;

    std::string_view At(size_t index) const
    {
        if (index >= count)
            throw ListIndexError(static_cast<long long>(index));
        return views[index];
    }

    std::array<std::string_view, Most> views;
    std::array<std::string, Most> unescaped;
    size_t count = 0;
};

// The first field of the line that is a date, "YYYY-MM-DD" or "YYYY/MM/DD", bounded by a comma, a
// quote or a blank.
std::string_view TradeDateIn(std::string_view line)
{
    const auto isEdge = [](char c) { return c == ',' || c == '"' || IsBlankOrControl(static_cast<unsigned char>(c)); };
    for (size_t mark = line.find_first_of("-/", 4); mark != std::string_view::npos;
         mark = line.find_first_of("-/", mark + 1)) {
        if (mark + 6 > line.size() || line[mark + 3] != line[mark])
            continue;
        const size_t start = mark - 4;
        const std::string_view field = line.substr(start, 10);
        bool date = (start == 0 || isEdge(line[start - 1])) && (start + 10 == line.size() || isEdge(line[start + 10]));
        for (size_t i = 0; date && i < field.size(); ++i)
            date = i == 4 || i == 7 || IsAsciiDigit(field[i]);
        if (date && IsCalendarDate(field))
            return field;
    }
    return {};
}

// The "HH:MM:SS" field right after the date field (a view into the line), if there is one.
std::string_view TradeTimeAfter(std::string_view line, std::string_view date)
{
    if (date.empty())
        return {};
    const size_t start = static_cast<size_t>(date.data() - line.data()) + date.size() + 1;
    if (start + 8 > line.size() || line[start - 1] != ',')
        return {};
    const std::string_view field = line.substr(start, 8);
    for (size_t i = 0; i < field.size(); ++i)
        if (i == 2 || i == 5 ? field[i] != ':' : !IsAsciiDigit(field[i]))
            return {};
    if (!IsClockTime(field))
        return {};
    if (start + 8 < line.size() && line[start + 8] != ',' && line[start + 8] != '"')
        return {};
    return field;
}

struct LineCode
{
    std::string_view code;
    const Market* market = nullptr;
};

// The forms a fund's line takes: "f_110022" its NAV (a money-market fund's income and yield),
// "fu_110022" the day's estimate, "of110022" the NAV with the service's own percent.
enum class FundForm { None, Nav, Estimate, Listed };

struct FundVariable
{
    std::string_view code; // as the variable writes it, "f_110022"
    std::string_view digits;
    FundForm form = FundForm::None;
};

FundVariable FundOfVariable(std::string_view variable)
{
    // The form's letters right after the start or a '_': "hq_str_f_110022", "quote_fu_110022".
    // Every reply line's variable is asked, so nothing is copied.
    if (variable.size() < 8 || !AllDigits(variable.substr(variable.size() - 6)))
        return {};
    const std::string_view head = variable.substr(0, variable.size() - 6);
    const auto endsWithForm = [&](std::string_view form) {
        if (head.size() < form.size() || (head.size() > form.size() && head[head.size() - form.size() - 1] != '_'))
            return false;
        for (size_t i = 0; i < form.size(); ++i)
            if (ToAsciiLower(head[head.size() - form.size() + i]) != form[i])
                return false;
        return true;
    };
    for (const auto& [form, kind] : {std::pair<std::string_view, FundForm>{"fu_", FundForm::Estimate},
                                     {"f_", FundForm::Nav}, {"of", FundForm::Listed}})
        if (endsWithForm(form)) {
            const std::string_view code = variable.substr(head.size() - form.size());
            return {code, code.substr(form.size()), kind};
        }
    return {};
}

// The estimate's fields: name, time, estimate, the last NAV, the last accumulated NAV, one unused,
// the estimate's percent, its date, and sometimes a second estimate and its percent (not used).
// An empty value (a money-market or bond fund) gives none.
void ReadEstimate(const std::vector<std::string_view>& fields, FundQuote& fund)
{
    if (fields.size() < 8)
        return;
    fund.estimate.text = Trim(fields[2]);
    fund.estimateTime = ClockOf(Trim(fields[1]));
    fund.estimatePercent = Trim(fields[6]);
    fund.estimateDate = DayOf(Trim(fields[7]));
}

// A fund's line. One trail per fund whichever service answered: its key is the variable of the
// listed form, "hq_str_of110022".
bool ReadFundLine(QuoteLine& record, const FundVariable& variable, std::string_view line, std::string_view askedCode,
                  int lineNumber, std::optional<ReplyError>& fault)
{
    record.market = &FundMarket();
    record.code = askedCode.empty() ? "of" + std::string(variable.digits) : std::string(askedCode);
    record.key = std::string(QuoteVariablePrefix) + "of" + std::string(variable.digits);
    FundQuote& fund = record.fund.emplace();
    const std::vector<std::string_view> fields = ValueFields(line, ',', 10);
    const auto field = [&](size_t i) { return i < fields.size() ? Trim(fields[i]) : std::string_view(); };
    // The NAV's form: name, NAV, accumulated NAV, previous NAV, date, size; the listed form has the
    // service's percent before the date.
    const size_t dateField = variable.form == FundForm::Listed ? 5 : 4;
    const size_t needed = variable.form == FundForm::Estimate ? 8 : dateField + 1;
    if (fields.size() < needed) {
        const auto kind = fields.empty() ? RefreshFailure::Kind::NoQuote : RefreshFailure::Kind::TooFewFields;
        fault.emplace(ListIndexMessage(static_cast<int>(needed - 1)), RefreshFailure{kind, 0, lineNumber, record.code});
        return false;
    }
    record.name = fields[0];
    if (variable.form == FundForm::Estimate) {
        ReadEstimate(fields, fund);
        return true;
    }
    fund.navDate = DayOf(field(dateField));
    if (variable.form == FundForm::Nav && field(3).empty()) {
        // A money-market fund: the income per 10,000 shares and the 7-day yield where a NAV fund
        // has its NAV and accumulated NAV, and no previous NAV.
        fund.moneyMarket = true;
        fund.income.text = field(1);
        fund.yield.text = field(2);
        return true;
    }
    record[Figure::Price].text = field(1);
    record[Figure::PreviousClose].text = field(3);
    if (variable.form == FundForm::Listed)
        fund.changePercent = field(4);
    return true;
}

// The code a variable names and its market: the longest part that follows a '_' (or the whole
// name) that a market's pattern knows, "gb_aapl" in "hq_str_gb_aapl". A code no row knows is
// the part after the last '_'.
LineCode CodeOfVariable(std::string_view variable)
{
    if (const FundVariable fund = FundOfVariable(variable); fund.form != FundForm::None)
        return {fund.code, &FundMarket()};
    for (size_t from = 0;;) {
        const std::string_view part = variable.substr(from);
        if (const Market* market = MarketOfCode(part))
            return {part, market};
        const size_t underscore = variable.find('_', from);
        if (underscore == std::string_view::npos)
            break;
        from = underscore + 1;
    }
    const size_t underscore = variable.rfind('_');
    return {underscore == std::string_view::npos ? variable : variable.substr(underscore + 1), nullptr};
}

// The fields inside a line's quotes, cut at commas only: as many as the market reads.
std::vector<std::string_view> QuotedFields(std::string_view line, const Market& market)
{
    return ValueFields(line, ',',
                       static_cast<size_t>(std::max({market.nameField, *std::max_element(market.figures.begin(), market.figures.end()),
                                                     market.dateField, market.timeField}))
                           + 1);
}

// A Quoted line's date and time, brought to the market's own clock and form.
LineDate QuotedDate(const Market& market, const std::vector<std::string_view>& fields)
{
    LineDate read;
    if (market.dateField < 0 || static_cast<size_t>(market.dateField) >= fields.size())
        return read;
    const std::string_view date = Trim(fields[static_cast<size_t>(market.dateField)]);
    if (date.size() < 10 || DayOf(date.substr(0, 10)).empty())
        return read;
    if (market.dateForm == DateForm::ChinaDateTime) {
        // China's date and time of the trade, as the market's own.
        if (date.size() != 19 || date[10] != ' ')
            return read;
        const std::string time = ClockOf(date.substr(11));
        if (time.empty())
            return read;
        using namespace std::chrono;
        const auto number = [](std::string_view digits) { return std::stoi(std::string(digits)); };
        const year_month_day day{year(number(date.substr(0, 4))), month(static_cast<unsigned>(number(date.substr(5, 2)))),
                                 std::chrono::day(static_cast<unsigned>(number(date.substr(8, 2))))};
        if (!day.ok())
            return read;
        const market::Instant instant = market::FromLocal(ChinaMarket(), sys_days(day),
                                                          hours(number(time.substr(0, 2))) + minutes(number(time.substr(3, 2)))
                                                              + seconds(number(time.substr(6, 2))));
        read.date = market::LocalDate(market, instant);
        read.time = market::LocalTimeOfDay(market, instant) + time.substr(5);
        return read;
    }
    if (date.size() == 10)
        read.date = DayOf(date);
    if (market.timeField >= 0 && static_cast<size_t>(market.timeField) < fields.size())
        read.time = ClockOf(Trim(fields[static_cast<size_t>(market.timeField)]));
    return read;
}

// The date and time of any line, by its market's row.
LineDate DateOfLine(std::string_view line, LineCode* found = nullptr)
{
    const LineCode code = CodeOfVariable(VariableOf(line));
    if (found)
        *found = code;
    if (code.market && code.market->layout == ReplyLayout::Quoted)
        return QuotedDate(*code.market, QuotedFields(line, *code.market));
    const std::string_view date = TradeDateIn(line);
    return {std::string(date), std::string(TradeTimeAfter(line, date))};
}

int FieldOf(const Market& market, Figure figure)
{
    return market.figures[static_cast<size_t>(figure)];
}

// A reply line read by its market's row into a record: key, code, previous close, price, and
// (when asked for) name and date. A line that cannot be taken is told in fault; the record is then
// incomplete.
bool ReadQuoteLine(QuoteLine& record, std::string_view line, std::string_view askedCode, int lineNumber, bool full,
                   std::optional<ReplyError>& fault)
{
    const std::string_view variable = VariableOf(line);
    const LineCode code = CodeOfVariable(variable);
    if (code.market && code.market->funds)
        return ReadFundLine(record, FundOfVariable(variable), line, askedCode, lineNumber, fault);
    if (code.market)
        record.market = code.market;
    // The code as listed: "gb_brk.b" for the line of "gb_brk$b".
    record.code = askedCode.empty() ? code.code : askedCode;
    const Market& market = *record.market;
    LineDate date;
    if (market.layout == ReplyLayout::Quoted) {
        const std::vector<std::string_view> fields = QuotedFields(line, market);
        if (full)
            date = QuotedDate(market, fields);
        const int needed = std::max({market.nameField, FieldOf(market, Figure::PreviousClose), FieldOf(market, Figure::Price)});
        if (fields.size() <= static_cast<size_t>(needed)) {
            const auto kind = fields.empty() ? RefreshFailure::Kind::NoQuote : RefreshFailure::Kind::TooFewFields;
            fault.emplace(ListIndexMessage(needed),
                          RefreshFailure{kind, 0, lineNumber, record.code});
            return false;
        }
        record.key = variable;
        if (market.lowerCaseCodes) // one key for a class letter however asked: "hq_str_gb_brk.b"
            std::replace(record.key.begin(), record.key.end(), '$', '.');
        record.name = fields[static_cast<size_t>(market.nameField)];
        if (market.englishNameField >= 0)
            record.englishName = Trim(fields[static_cast<size_t>(market.englishNameField)]);
        TakeFigures(record, market.figures, full, [&](size_t field) { return field < fields.size() ? Trim(fields[field]) : std::string_view(); });
        if (market.unknownByZeroClose && IsZeroText(record.Text(Figure::PreviousClose))) {
            fault.emplace("No quote for " + record.code, RefreshFailure{RefreshFailure::Kind::NoQuote, 0, lineNumber, record.code});
            return false;
        }
    } else {
        if (full) {
            const std::string_view tradeDate = TradeDateIn(line);
            date = {std::string(tradeDate), std::string(TradeTimeAfter(line, tradeDate))};
        }
        const LeadingTokens tokens(line, full ? LeadingTokens::Most : LeadingTokens::Needed);
        if (tokens.count < LeadingTokens::Needed) {
            const std::string message = ListIndexMessage(tokens.count < 2 ? 1 : 4);
            if (tokens.count < 2) {
                fault.emplace(message, RefreshFailure{RefreshFailure::Kind::TooFewFields, 0, lineNumber, record.code});
                return false;
            }
            const std::string_view key = tokens.At(1);
            // An empty quoted value is a code the service does not know.
            const size_t equals = key.find('=');
            const bool noQuote =
                tokens.count == 2 && equals != std::string_view::npos && key.substr(equals).rfind("=\"\"", 0) == 0;
            fault.emplace(message, noQuote ? RefreshFailure{RefreshFailure::Kind::NoQuote, 0, lineNumber, record.code}
                                           : RefreshFailure{RefreshFailure::Kind::TooFewFields, 0, lineNumber, record.code});
            return false;
        }
        record.key = tokens.At(1);
        TakeFigures(record, market.figures, full,
                    [&](size_t token) { return token < tokens.count ? tokens.views[token] : std::string_view(); });
        // The name: from the opening quote to the first comma, blanks and all.
        if (const size_t equals = full ? line.find('=') : std::string_view::npos; equals != std::string_view::npos) {
            std::string_view name = line.substr(equals + 1);
            if (!name.empty() && name.front() == '"')
                name.remove_prefix(1);
            record.name = name.substr(0, name.find_first_of(",\""));
        }
    }
    record.tradeDate = std::move(date.date);
    record.tradeTime = std::move(date.time);
    return true;
}

} // namespace

const ListedReader ListedLines{};

std::optional<std::string> ListedReader::CodeFor(std::string_view listCode) const
{
    if (const Market* market = MarketOfCode(listCode); market && market->funds)
        return "f_" + std::string(listCode.substr(2));
    // A class letter goes after '$': "gb_brk$b". Asked with '.', the service gives an empty quote.
    std::string form = ServiceCode(listCode);
    if (const Market* market = MarketOfCode(listCode); market && market->lowerCaseCodes)
        std::replace(form.begin(), form.end(), '.', '$');
    return form;
}

std::optional<std::string> ListedReader::CompanionCodeFor(std::string_view listCode) const
{
    if (const Market* market = MarketOfCode(listCode); market && market->funds)
        return "fu_" + std::string(listCode.substr(2));
    return std::nullopt;
}

void ListedReader::ReadCompanion(const QuoteService&, std::string_view line, QuoteLine& record) const
{
    if (record.fund && FundOfVariable(VariableOf(line)).form == FundForm::Estimate)
        ReadEstimate(ValueFields(line, ',', 10), *record.fund);
}

std::string ListedReader::ListCodeFor(std::string_view serviceCode) const
{
    if (const FundVariable fund = FundOfVariable(serviceCode); fund.form != FundForm::None)
        return "of" + std::string(fund.digits);
    return std::string(serviceCode);
}

std::string_view ListedReader::AnsweredCode(const QuoteService&, std::string_view line) const
{
    return CodeOfVariable(VariableOf(line)).code;
}

bool ListedReader::ReadLine(const QuoteService&, std::string_view line, std::string_view askedCode, int lineNumber,
                            bool full, QuoteLine& record, std::optional<ReplyError>& fault) const
{
    return ReadQuoteLine(record, line, askedCode, lineNumber, full, fault);
}

std::optional<MarketDate> ListedReader::TradeDateOf(const QuoteService&, std::string_view line) const
{
    LineCode code;
    LineDate date = DateOfLine(line, &code);
    if (date.date.empty())
        return std::nullopt;
    return MarketDate(std::move(date.date), code.market ? code.market : &ChinaMarket());
}

std::vector<std::string> SplitQuoteLine(std::string_view line)
{
    std::vector<std::string> tokens;
    ForEachQuoteToken(line, [&tokens](std::string_view raw, bool quoted) {
        AppendToken(tokens.emplace_back(), raw, quoted);
        return true;
    });
    return tokens;
}

} // namespace varnex::engine
