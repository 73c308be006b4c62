#pragma once

#include "engine/Text.h"

#include <chrono>
#include <vector>

namespace varnex::engine {

enum class RefreshChoice { Every8s, Every30s };
enum class SizeChoice { Small, Normal, Large };
// The digits' colour: black, red up and green down, green up and red down, white.
enum class TextColour { Black, RedUp, GreenUp, White };
// Which quote services a refresh may ask: the first, and the second while the first fails; or one.
enum class QuoteSourceChoice { Auto, FirstOnly, SecondOnly };
// The interface's language: as the person's locale says, or one of the two it speaks.
enum class LanguageChoice { FollowSystem, Chinese, English };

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
    QuoteSourceChoice quoteSource = QuoteSourceChoice::Auto;
    bool showExtendedHours = false; // a US line also shows its latest pre-market or after-hours price
    LanguageChoice language = LanguageChoice::FollowSystem;

    bool operator==(const TickerSettings&) const = default;
};

// The settings of a first start, with no "setting.txt" at all: readable on any wallpaper (the
// outline on) and saying which stock each line is (names on). A file's missing line still reads
// as the defaults above.
TickerSettings FirstStartSettings();

// The settings, in the order of their lines in "setting.txt".
enum class SettingId {
    StayOnTop,
    Refresh,
    Size,
    TradingHoursOnly,
    Colour,
    Outline,
    RememberPlace,
    ShowNames,
    ShowDayProfit,
    QuoteSource,
    ShowExtendedHours,
    Language,
};

// Which settings a change touched.
class SettingChanges
{
public:
    void Add(SettingId id) { m_bits |= Bit(id); }
    bool Has(SettingId id) const { return (m_bits & Bit(id)) != 0; }
    template <typename... Ids>
    bool HasAny(Ids... ids) const
    {
        return (Has(ids) || ...);
    }
    bool Any() const { return m_bits != 0; }
    // Every setting: what a first reading of the file is.
    static SettingChanges All()
    {
        SettingChanges all;
        all.m_bits = ~0u;
        return all;
    }
    bool operator==(const SettingChanges&) const = default;

private:
    static unsigned Bit(SettingId id) { return 1u << static_cast<unsigned>(id); }
    unsigned m_bits = 0;
};

// One setting, once: its line of "setting.txt" (the rows stand in the file's order), how the line
// reads and is written, and the control that edits it in the dialog.
//   - A flag (no choices) is written "1" or "0"; "1" reads as on, anything else as off.
//   - A setting of choices is written as its choice's stored text. A text that matches none leaves
//     the value as it was, or gives the default where unknownIsDefault says so.
//   - A required line that is missing throws; a missing optional one gives the default.
// In the dialog a flag is a check box; a setting of choices is a captioned row with one button per
// choice; the dialog words them. `tab` and `place` say where (places count from 1 in a tab).
struct SettingRow
{
    struct Choice
    {
        int value;
        const char* stored;     // in the file
        const char* objectName; // its button's, by which the dialog words it
    };
    SettingId id;
    bool optional;
    const char* tab;        // the object name of the dialog's tab
    int place;
    const char* objectName; // a flag's check box, by which the dialog words it; choices name their own buttons
    std::vector<Choice> choices;
    bool unknownIsDefault;
    int (*get)(const TickerSettings& settings);
    void (*set)(TickerSettings& settings, int value);
};

// Every setting, in the file's order.
const std::vector<SettingRow>& SettingRows();

// The settings whose values differ between the two.
SettingChanges ChangedSettings(const TickerSettings& before, const TickerSettings& after);

// Reads the file's lines onto settings, line by line. A line whose value matches nothing leaves
// that value as it was. Lines 1 to 3 are required: a missing one throws ListIndexError, with every
// line before it already read. Later lines are optional: a missing one gives its default.
void ReadSettingLines(const LineList& lines, TickerSettings& settings);

// The lines written for settings, in file order, each line whole.
LineList WriteSettingLines(const TickerSettings& settings);
// The lines of a file that held existing, written for settings: a line that already reads as its
// setting's value stays as it is written, and so does a line this version cannot read when its
// setting is the same in before (the settings in force); lines after the known ones stay. So a
// save changes only what changed and keeps what a later version wrote.
LineList WriteSettingLines(const TickerSettings& settings, const LineList& existing,
                           const TickerSettings* before = nullptr);
// Whether written says what existing says: the same lines, and after them only lines that say
// what a missing line means (the defaults).
bool SettingLinesSayTheSame(const LineList& written, const LineList& existing);

} // namespace varnex::engine
