#include "engine/ReplyFields.h"

#include "engine/Text.h"

#include <algorithm>
#include <chrono>

namespace varnex::engine {

std::string_view VariableOf(std::string_view line)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view variable = line.substr(0, equals);
    if (variable.size() > 3 && variable.substr(0, 3) == "var" && reply::IsBlankOrControl(static_cast<unsigned char>(variable[3])))
        variable = Trim(variable.substr(3));
    return Trim(variable);
}

namespace reply {

namespace {

int TwoDigits(std::string_view text, size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

// "YYYY?MM?DD" of digits (checked before) that names a day of the calendar.
bool IsCalendarDate(std::string_view date)
{
    using namespace std::chrono;
    const int yearNumber = TwoDigits(date, 0) * 100 + TwoDigits(date, 2);
    return year_month_day(year(yearNumber), month(static_cast<unsigned>(TwoDigits(date, 5))),
                          day(static_cast<unsigned>(TwoDigits(date, 8))))
        .ok();
}

// "HH:MM:SS" of digits (checked before) within a day; a leap second's :60 too.
bool IsClockTime(std::string_view time)
{
    return TwoDigits(time, 0) < 24 && TwoDigits(time, 3) < 60 && TwoDigits(time, 6) <= 60;
}

std::vector<std::string_view> ValueFields(std::string_view line, char separator, size_t wanted)
{
    std::vector<std::string_view> fields;
    const size_t equals = line.find('=');
    const size_t open = equals == std::string_view::npos ? equals : line.find('"', equals);
    if (open == std::string_view::npos)
        return fields;
    size_t close = line.rfind('"');
    if (close <= open)
        close = line.size();
    const std::string_view value = line.substr(open + 1, close - open - 1);
    if (value.empty())
        return fields;
    fields.reserve(wanted);
    for (size_t start = 0; fields.size() < wanted;) {
        const size_t cut = value.find(separator, start);
        fields.push_back(value.substr(start, cut - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + 1;
    }
    return fields;
}

// "0", "0.0000": a number that is zero, as a service writes one.
bool IsZeroText(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0.") == std::string_view::npos && text.find('0') != std::string_view::npos
        && std::count(text.begin(), text.end(), '.') <= 1;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// "YYYY-MM-DD" or "YYYY/MM/DD" (the services write both, even for one market), naming a day of the
// calendar, as "YYYY-MM-DD"; empty for anything else.
std::string DayOf(std::string_view text)
{
    if (text.size() != 10 || (text[4] != '-' && text[4] != '/') || text[7] != text[4] || !AllDigits(text.substr(0, 4))
        || !AllDigits(text.substr(5, 2)) || !AllDigits(text.substr(8, 2)) || !IsCalendarDate(text))
        return {};
    std::string day(text);
    day[4] = day[7] = '-';
    return day;
}

// "HH:MM" or "HH:MM:SS" within a day, as "HH:MM:SS"; empty for anything else.
std::string ClockOf(std::string_view text)
{
    if (text.size() != 5 && text.size() != 8)
        return {};
    if (text[2] != ':' || !AllDigits(text.substr(0, 2)) || !AllDigits(text.substr(3, 2))
        || (text.size() == 8 && (text[5] != ':' || !AllDigits(text.substr(6, 2)))))
        return {};
    std::string time = text.size() == 8 ? std::string(text) : std::string(text) + ":00";
    return IsClockTime(time) ? time : std::string();
}

std::string ListIndexMessage(int index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

} // namespace reply
} // namespace varnex::engine
