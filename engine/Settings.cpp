#include "engine/Settings.h"

#include <array>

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

// One line of "setting.txt": its stored texts and the value each stands for. Values are compared
// whole and byte for byte. A new line is one more row of the table below.
constexpr bool Required = false;
constexpr bool Optional = true;

struct LineRule
{
    bool optional; // a missing line gives the setting's default (TickerSettings); else it is required
    void (*read)(const std::string& text, TickerSettings& settings);
    std::string (*write)(const TickerSettings& settings);
};

template <typename Choice, size_t N>
struct ChoiceTexts
{
    std::array<std::pair<Choice, const char*>, N> texts;

    bool Read(const std::string& text, Choice& choice) const
    {
        for (const auto& [value, stored] : texts)
            if (text == stored) {
                choice = value;
                return true;
            }
        return false;
    }
    std::string Write(Choice choice) const
    {
        for (const auto& [value, stored] : texts)
            if (value == choice)
                return stored;
        return {};
    }
};

constexpr ChoiceTexts<RefreshChoice, 2> RefreshTexts{{{{RefreshChoice::Every8s, "8"}, {RefreshChoice::Every30s, "30"}}}};
constexpr ChoiceTexts<SizeChoice, 3> SizeTexts{
    {{{SizeChoice::Small, "30"}, {SizeChoice::Normal, "50"}, {SizeChoice::Large, "80"}}}};

constexpr ChoiceTexts<TextColour, 4> ColourTexts{{{{TextColour::Black, "0"},
                                                   {TextColour::RedUp, "1"},
                                                   {TextColour::GreenUp, "2"},
                                                   {TextColour::White, "3"}}}};

constexpr LineRule Rules[] = {
    // 1: stay on top, "1" or anything else
    {Required, [](const std::string& text, TickerSettings& s) { s.stayOnTop = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.stayOnTop ? "1" : "0"; }},
    // 2: refresh interval
    {Required, [](const std::string& text, TickerSettings& s) { RefreshTexts.Read(text, s.refresh); },
     [](const TickerSettings& s) { return RefreshTexts.Write(s.refresh); }},
    // 3: text size
    {Required, [](const std::string& text, TickerSettings& s) { SizeTexts.Read(text, s.size); },
     [](const TickerSettings& s) { return SizeTexts.Write(s.size); }},
    // 4: refresh only while the market trades, "1" or anything else
    {Optional, [](const std::string& text, TickerSettings& s) { s.tradingHoursOnly = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.tradingHoursOnly ? "1" : "0"; }},
    // 5: text colour, "0" to "3"; anything else is black
    {Optional,
     [](const std::string& text, TickerSettings& s) {
         s.colour = TickerSettings{}.colour;
         ColourTexts.Read(text, s.colour);
     },
     [](const TickerSettings& s) { return ColourTexts.Write(s.colour); }},
    // 6: outline, "1" or anything else
    {Optional, [](const std::string& text, TickerSettings& s) { s.outline = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.outline ? "1" : "0"; }},
    // 7: remember the window's place, "1" or anything else
    {Optional, [](const std::string& text, TickerSettings& s) { s.rememberPlace = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.rememberPlace ? "1" : "0"; }},
    // 8: each line starts with the stock's name, "1" or anything else
    {Optional, [](const std::string& text, TickerSettings& s) { s.showNames = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.showNames ? "1" : "0"; }},
    // 9: one more ticker line with the holdings' P/L of the day, "1" or anything else
    {Optional, [](const std::string& text, TickerSettings& s) { s.showDayProfit = text == "1"; },
     [](const TickerSettings& s) -> std::string { return s.showDayProfit ? "1" : "0"; }},
};

} // namespace

void ReadSettingLines(const LineList& lines, TickerSettings& settings)
{
    long long index = 0;
    for (const LineRule& rule : Rules) {
        if (index >= lines.Count() && rule.optional)
            rule.read(rule.write(TickerSettings{}), settings); // the default, as the settings state it
        else
            rule.read(lines.At(index), settings); // throws for a missing required line
        ++index;
    }
}

LineList WriteSettingLines(const TickerSettings& settings)
{
    LineList lines;
    for (const LineRule& rule : Rules)
        lines.Append(rule.write(settings));
    return lines;
}

TickerSettings FirstStartSettings()
{
    TickerSettings settings;
    settings.outline = true;
    settings.showNames = true;
    return settings;
}

} // namespace varnex::engine
