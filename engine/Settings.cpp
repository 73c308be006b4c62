#include "engine/Settings.h"

#include <limits>

#include <string>
#include <type_traits>

namespace varnex::engine {

int RefreshIntervalMs(RefreshChoice choice)
{
    return choice == RefreshChoice::Every8s ? 8000 : 30000;
}

int FontSizePoints(SizeChoice choice)
{
    switch (choice) {
    case SizeChoice::Small:
        return 8;
    case SizeChoice::Large:
        return 14;
    case SizeChoice::Normal:
        break;
    }
    return 10;
}

namespace {

constexpr bool Required = false;
constexpr bool Optional = true;

template <auto Field>
int GetField(const TickerSettings& settings)
{
    return static_cast<int>(settings.*Field);
}

template <auto Field>
void SetField(TickerSettings& settings, int value)
{
    using Value = std::remove_reference_t<decltype(settings.*Field)>;
    settings.*Field = static_cast<Value>(value);
}

template <auto Field>
SettingRow Flag(SettingId id, bool optional, const char* tab, int place, const char* objectName)
{
    return {id, optional, tab, place, objectName, {}, false, &GetField<Field>, &SetField<Field>};
}

template <auto Field>
SettingRow Choices(SettingId id, bool optional, const char* tab, int place, std::vector<SettingRow::Choice> choices,
                   bool unknownIsDefault = false)
{
    return {id, optional, tab, place, nullptr, std::move(choices), unknownIsDefault, &GetField<Field>, &SetField<Field>};
}

void ReadLine(const SettingRow& row, const std::string& text, TickerSettings& settings)
{
    if (row.choices.empty()) {
        row.set(settings, text == "1" ? 1 : 0);
        return;
    }
    for (const SettingRow::Choice& choice : row.choices)
        if (text == choice.stored) {
            row.set(settings, choice.value);
            return;
        }
    if (row.unknownIsDefault)
        row.set(settings, row.get(TickerSettings{}));
}

std::string WriteLine(const SettingRow& row, const TickerSettings& settings)
{
    const int value = row.get(settings);
    if (row.choices.empty())
        return value != 0 ? "1" : "0";
    for (const SettingRow::Choice& choice : row.choices)
        if (choice.value == value)
            return choice.stored;
    return {};
}

} // namespace

const std::vector<SettingRow>& SettingRows()
{
    using S = TickerSettings;
    const char* const basic = "basicTab";
    const char* const more = "moreTab";
    static const std::vector<SettingRow> rows = {
        Flag<&S::stayOnTop>(SettingId::StayOnTop, Required, basic, 3, "stayOnTopBox"),
        Choices<&S::refresh>(SettingId::Refresh, Required, basic, 1,
                             {{int(RefreshChoice::Every8s), "8", "every8sButton"},
                              {int(RefreshChoice::Every30s), "30", "every30sButton"}}),
        Choices<&S::size>(SettingId::Size, Required, basic, 2,
                          {{int(SizeChoice::Small), "30", "smallTextButton"},
                           {int(SizeChoice::Normal), "50", "normalTextButton"},
                           {int(SizeChoice::Large), "80", "largeTextButton"}}),
        // Refresh on the timer only while the market trades.
        Flag<&S::tradingHoursOnly>(SettingId::TradingHoursOnly, Optional, more, 1, "tradingHoursBox"),
        // "0" to "3"; anything else is black.
        Choices<&S::colour>(SettingId::Colour, Optional, more, 2,
                            {{int(TextColour::Black), "0", "blackTextButton"},
                             {int(TextColour::RedUp), "1", "redUpButton"},
                             {int(TextColour::GreenUp), "2", "greenUpButton"},
                             {int(TextColour::White), "3", "whiteTextButton"}},
                            true),
        Flag<&S::outline>(SettingId::Outline, Optional, more, 3, "outlineBox"),
        Flag<&S::rememberPlace>(SettingId::RememberPlace, Optional, basic, 4, "rememberPlaceBox"),
        Flag<&S::showNames>(SettingId::ShowNames, Optional, more, 4, "showNamesBox"),
        // One more ticker line with the holdings' P/L of the day.
        Flag<&S::showDayProfit>(SettingId::ShowDayProfit, Optional, more, 5, "showDayProfitBox"),
        // Where the prices come from; anything else is the default, both services.
        Choices<&S::quoteSource>(SettingId::QuoteSource, Optional, more, 6,
                                 {{int(QuoteSourceChoice::Auto), "0", "autoSourceButton"},
                                  {int(QuoteSourceChoice::FirstOnly), "1", "firstSourceButton"},
                                  {int(QuoteSourceChoice::SecondOnly), "2", "secondSourceButton"}},
                                 true),
        // A US line's latest trade outside the regular session, beside its prices.
        Flag<&S::showExtendedHours>(SettingId::ShowExtendedHours, Optional, more, 7, "extendedHoursBox"),
        // The interface's language; anything else follows the system.
        Choices<&S::language>(SettingId::Language, Optional, more, 8,
                              {{int(LanguageChoice::FollowSystem), "0", "followSystemLanguageButton"},
                               {int(LanguageChoice::Chinese), "1", "chineseButton"},
                               {int(LanguageChoice::English), "2", "englishButton"}},
                              true),
    };
    return rows;
}

SettingChanges ChangedSettings(const TickerSettings& before, const TickerSettings& after)
{
    SettingChanges changes;
    for (const SettingRow& row : SettingRows())
        if (row.get(before) != row.get(after))
            changes.Add(row.id);
    return changes;
}

void ReadSettingLines(const LineList& lines, TickerSettings& settings)
{
    long long index = 0;
    for (const SettingRow& row : SettingRows()) {
        if (index >= lines.Count() && row.optional)
            row.set(settings, row.get(TickerSettings{})); // the default, as the settings state it
        else
            ReadLine(row, lines.At(index), settings); // throws for a missing required line
        ++index;
    }
}

LineList WriteSettingLines(const TickerSettings& settings)
{
    LineList lines;
    for (const SettingRow& row : SettingRows())
        lines.Append(WriteLine(row, settings));
    return lines;
}

LineList WriteSettingLines(const TickerSettings& settings, const LineList& existing, const TickerSettings* before)
{
    // No choice of any setting has this value: what a line that names none leaves.
    constexpr int Unread = std::numeric_limits<int>::min();
    LineList lines;
    const auto& rows = SettingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingRow& row = rows[i];
        const auto index = static_cast<long long>(i);
        if (index < existing.Count()) {
            // A line that already says this value stays as it is written ("3" on a choice whose
            // unknown values read as its default included); so does one this version cannot read,
            // as long as its setting was not changed.
            TickerSettings read = settings;
            row.set(read, Unread);
            ReadLine(row, existing.At(index), read);
            const bool unchanged = before && row.get(*before) == row.get(settings);
            if (row.get(read) == row.get(settings) || (row.get(read) == Unread && unchanged)) {
                lines.Append(existing.At(index));
                continue;
            }
        }
        lines.Append(WriteLine(row, settings));
    }
    // Lines a later version writes.
    for (auto index = static_cast<long long>(rows.size()); index < existing.Count(); ++index)
        lines.Append(existing.At(index));
    return lines;
}

bool SettingLinesSayTheSame(const LineList& written, const LineList& existing)
{
    if (written.Count() < existing.Count())
        return false;
    for (long long index = 0; index < existing.Count(); ++index)
        if (written.At(index) != existing.At(index))
            return false;
    // A line the file does not have means its default.
    const auto& rows = SettingRows();
    const std::string noLine = WriteSettingLines(TickerSettings{}).Text();
    const LineList defaults = LineList::FromText(noLine);
    for (long long index = existing.Count(); index < written.Count(); ++index)
        if (static_cast<size_t>(index) >= rows.size() || written.At(index) != defaults.At(index))
            return false;
    return true;
}

TickerSettings FirstStartSettings()
{
    TickerSettings settings;
    settings.outline = true;
    settings.showNames = true;
    return settings;
}

} // namespace varnex::engine
