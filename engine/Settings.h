#pragma once

#include "engine/Text.h"

#include <chrono>

namespace varnex::engine {

enum class RefreshChoice { Every8s, Every30s };
enum class SizeChoice { Small, Normal, Large };
// The digits' colour: black, red up and green down, green up and red down, white.
enum class TextColour { Black, RedUp, GreenUp, White };

int RefreshIntervalMs(RefreshChoice choice); // 8000 or 30000
inline std::chrono::seconds RefreshInterval(RefreshChoice choice)
{
    return std::chrono::seconds(RefreshIntervalMs(choice) / 1000);
}
int FontSizePoints(SizeChoice choice);       // 8, 10 or 14

// The values "setting.txt" holds. The defaults are the ticker's look before any file is read.
struct TickerSettings
{
    bool stayOnTop = false;
    RefreshChoice refresh = RefreshChoice::Every30s;
    SizeChoice size = SizeChoice::Normal;
    bool tradingHoursOnly = false; // refresh on the timer only while the market trades
    TextColour colour = TextColour::Black;
    bool outline = false; // a one-pixel outline in the contrasting colour
    bool rememberPlace = false; // the ticker goes back where it was put; else it starts centred
    bool showNames = false; // each line starts with the stock's name
    bool showDayProfit = false; // one more line: the holdings' profit or loss of the day

    bool operator==(const TickerSettings&) const = default;
};

// The settings of a first start, with no "setting.txt" at all: readable on any wallpaper (the
// outline on) and saying which stock each line is (names on). A file's missing line still reads
// as the defaults above.
TickerSettings FirstStartSettings();

// Reads the file's lines onto settings, line by line. A line whose value matches nothing leaves
// that value as it was. Lines 1 to 3 are required: a missing one throws ListIndexError, with every
// line before it already read. Later lines are optional: a missing one gives its default.
void ReadSettingLines(const LineList& lines, TickerSettings& settings);

// The lines written for settings, in file order, each line whole.
LineList WriteSettingLines(const TickerSettings& settings);

} // namespace varnex::engine
