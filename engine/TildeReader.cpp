#include "engine/TildeReader.h"

#include "engine/Errors.h"
#include "engine/QuoteReader.h"
#include "engine/ReplyFields.h"
#include "engine/Text.h"

#include <algorithm>
#include <utility>

namespace varnex::engine {

using namespace reply;

namespace {

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToAsciiUpper(c);
    return upper;
}

// The places of a Tilde line's fields, the same for every market.
constexpr size_t TildeName = 1;
constexpr size_t TildeClose = 4;
constexpr size_t TildeStamp = 30;
// In the order of Figure: price, close, open, high, low, volume; no trade outside the session.
constexpr FigureFields TildeFigures = {3, 4, 5, 33, 34, 6, -1, -1};
constexpr size_t TildeStatus = 40; // "S" suspended, "D" delisted

// A date and time written together on the market's own clock, in one of the forms of DateForm.
LineDate StampDate(DateForm form, std::string_view stamp)
{
    std::string dashed;
    if (form == DateForm::Compact) {
        // "YYYYMMDDHHMMSS" as "YYYY-MM-DD HH:MM:SS".
        if (stamp.size() != 14 || !AllDigits(stamp))
            return {};
        dashed = std::string(stamp.substr(0, 4)) + '-' + std::string(stamp.substr(4, 2)) + '-'
            + std::string(stamp.substr(6, 2)) + ' ' + std::string(stamp.substr(8, 2)) + ':'
            + std::string(stamp.substr(10, 2)) + ':' + std::string(stamp.substr(12, 2));
        stamp = dashed;
    }
    if (stamp.size() != 19 || stamp[10] != ' ')
        return {};
    std::string date = DayOf(stamp.substr(0, 10));
    std::string time = ClockOf(stamp.substr(11));
    if (date.empty() || time.empty())
        return {};
    return {std::move(date), std::move(time)};
}

// A fund's line: code, name, three unused, NAV, accumulated NAV, the percent of the NAV, its date.
// No previous NAV: the percent is the service's. Keyed as the first service keys it.
bool ReadFundLine(QuoteLine& record, std::string_view line, int lineNumber, std::optional<ReplyError>& fault)
{
    record.market = &FundMarket();
    record.key = std::string(QuoteVariablePrefix) + LowerAscii(record.code);
    FundQuote& fund = record.fund.emplace();
    const std::vector<std::string_view> fields = ValueFields(line, '~', 10);
    constexpr size_t NavDate = 8;
    if (fields.size() <= NavDate) {
        const auto kind = fields.empty() ? RefreshFailure::Kind::NoQuote : RefreshFailure::Kind::TooFewFields;
        fault.emplace(ListIndexMessage(static_cast<int>(NavDate)), RefreshFailure{kind, 0, lineNumber, record.code});
        return false;
    }
    record.name = fields[1];
    record[Figure::Price].text = Trim(fields[5]);
    fund.changePercent = Trim(fields[7]);
    fund.navDate = DayOf(Trim(fields[NavDate]));
    return true;
}

// A Tilde line into a record. Its key is the one the first service would give the code: the
// variable "hq_str_" + the code, with "=\"" and the name (up to a comma or a blank, as the first
// service's key ends) for Shanghai, Shenzhen and Beijing.
bool ReadTildeLine(const QuoteService& service, QuoteLine& record, std::string_view line, std::string_view askedCode,
                   int lineNumber, bool full, std::optional<ReplyError>& fault)
{
    record.code = askedCode.empty() ? ListCodeFor(service, AnsweredCode(service, line)) : std::string(askedCode);
    if (const Market* market = MarketOfCode(record.code))
        record.market = market;
    if (record.market->funds)
        return ReadFundLine(record, line, lineNumber, fault);
    const Market& market = *record.market;
    const std::vector<std::string_view> fields = ValueFields(line, '~', TildeStatus + 1);
    if (fields.size() <= TildeClose) {
        const auto kind = fields.empty() ? RefreshFailure::Kind::NoQuote : RefreshFailure::Kind::TooFewFields;
        fault.emplace(ListIndexMessage(static_cast<int>(TildeClose)),
                      RefreshFailure{kind, 0, lineNumber, record.code});
        return false;
    }
    record.name = fields[TildeName];
    TakeFigures(record, TildeFigures, full,
                [&](size_t field) { return field < fields.size() ? Trim(fields[field]) : std::string_view(); });
    if (fields.size() > TildeStatus) {
        const std::string_view status = Trim(fields[TildeStatus]);
        if (status == "S")
            record.state = QuoteLine::State::Suspended;
        else if (status == "D")
            record.state = QuoteLine::State::Delisted;
    }
    record.key = std::string(QuoteVariablePrefix) + KeyCode(record.code);
    if (&market == &ChinaMarket()) {
        const std::string_view name = record.name;
        const size_t end = std::find_if(name.begin(), name.end(),
                                        [](char c) { return c == ',' || c == '"' || IsBlankOrControl(static_cast<unsigned char>(c)); })
            - name.begin();
        record.key += "=\"";
        record.key += name.substr(0, end);
    }
    if (full && fields.size() > TildeStamp)
        for (const auto& [id, form] : service.stamps)
            if (id == market.id) {
                LineDate date = StampDate(form, Trim(fields[TildeStamp]));
                record.tradeDate = std::move(date.date);
                record.tradeTime = std::move(date.time);
            }
    return true;
}

} // namespace

const TildeReader TildeLines{};

std::optional<std::string> TildeReader::CodeFor(std::string_view code) const
{
    const Market* market = MarketOfCode(code);
    if (!market)
        return std::nullopt;
    if (market->id == "hk") {
        // The real-time form; without "r_" the prices come late.
        const size_t hk = LowerAscii(code.substr(0, 5)) == "rt_hk" ? 5 : 2;
        return "r_hk" + std::string(code.substr(hk));
    }
    if (market->id == "us")
        return "us" + Upper(KeyCode(code).substr(3));
    if (market->funds)
        return "jj" + std::string(code.substr(2));
    return LowerAscii(code);
}

std::string TildeReader::ListCodeFor(std::string_view serviceCode) const
{
    if (serviceCode.size() > 4 && LowerAscii(serviceCode.substr(0, 4)) == "r_hk")
        return "hk" + std::string(serviceCode.substr(4));
    if (serviceCode.size() > 2 && LowerAscii(serviceCode.substr(0, 2)) == "us")
        return "gb_" + LowerAscii(serviceCode.substr(2));
    if (serviceCode.size() == 8 && LowerAscii(serviceCode.substr(0, 2)) == "jj" && AllDigits(serviceCode.substr(2)))
        return "of" + std::string(serviceCode.substr(2));
    return std::string(serviceCode);
}

std::string_view TildeReader::AnsweredCode(const QuoteService& service, std::string_view line) const
{
    const std::string_view variable = VariableOf(line);
    if (variable.size() < service.variablePrefix.size()
        || LowerAscii(variable.substr(0, service.variablePrefix.size())) != service.variablePrefix)
        return {};
    return variable.substr(service.variablePrefix.size());
}

bool TildeReader::ReadLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber,
                           bool full, QuoteLine& record, std::optional<ReplyError>& fault) const
{
    return ReadTildeLine(service, record, line, askedCode, lineNumber, full, fault);
}

std::optional<MarketDate> TildeReader::TradeDateOf(const QuoteService& service, std::string_view line) const
{
    QuoteLine record;
    std::optional<ReplyError> fault;
    if (!ReadTildeLine(service, record, line, {}, 0, true, fault) || record.tradeDate.empty())
        return std::nullopt;
    return MarketDate(std::move(record.tradeDate), record.market);
}

} // namespace varnex::engine
