#pragma once

// The pieces every service's reader cuts its reply lines with: the variable, the fields, the
// dates, times and zeros as the services write them.

#include "engine/QuoteRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// The variable a reply line sets: "var hq_str_sh600000=..." gives "hq_str_sh600000".
std::string_view VariableOf(std::string_view line);

namespace reply {

inline bool IsBlankOrControl(unsigned char c)
{
    return c >= 1 && c <= 32;
}

// "YYYY?MM?DD" of digits (checked before) that names a day of the calendar.
bool IsCalendarDate(std::string_view date);
// "HH:MM:SS" of digits (checked before) within a day; a leap second's :60 too.
bool IsClockTime(std::string_view time);

// The fields of the value inside a line's quotes (after its '='), cut at the separator only: up to
// wanted of them. None for an empty value.
std::vector<std::string_view> ValueFields(std::string_view line, char separator, size_t wanted);

// "0", "0.0000": a number that is zero, as a service writes one.
bool IsZeroText(std::string_view text);
bool AllDigits(std::string_view text);

struct LineDate
{
    std::string date; // "YYYY-MM-DD" on the market's clock, or empty
    std::string time; // "HH:MM:SS" on the market's clock, or empty
};

// "YYYY-MM-DD" or "YYYY/MM/DD" (the services write both, even for one market), naming a day of the
// calendar, as "YYYY-MM-DD"; empty for anything else.
std::string DayOf(std::string_view text);
// "HH:MM" or "HH:MM:SS" within a day, as "HH:MM:SS"; empty for anything else.
std::string ClockOf(std::string_view text);

// The engine's message for a line short of a field: "List index out of bounds (4)".
std::string ListIndexMessage(int index);

// A line's figures by a reader's field table: field(n) gives field n's text, empty when the line
// has none. The price and the previous close always; the others only for a record that is kept
// (full), as only records are read by anyone.
template <typename Field>
void TakeFigures(QuoteLine& record, const FigureFields& fields, bool full, Field field)
{
    for (size_t figure = 0; figure < FigureCount; ++figure) {
        const int at = fields[figure];
        if (at >= 0 && (full || figure <= static_cast<size_t>(Figure::PreviousClose)))
            record.figures[figure].text = field(static_cast<size_t>(at));
    }
}

} // namespace reply
} // namespace varnex::engine
