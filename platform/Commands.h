#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace varnex::platform {

// What the user may ask of the running copy, from its menu or from another process.
enum class Command { Refresh, Settings, Show, Toggle, Quit };

// Each command once: its word (on the wire, as the option "--word" and as the desktop entry's
// action id), its label in the menu and the desktop entry's actions (none: in neither), and its
// line in --help. The menu, the options, the channel and the desktop entry are all read from here.
struct CommandRow
{
    Command command;
    std::string_view word;
    std::string_view label;
    std::string_view help;
};

inline constexpr std::array<CommandRow, 5> Commands{{
    {Command::Refresh, "refresh", "刷新价格", "Asks the running ticker for new prices."},
    {Command::Settings, "settings", "设置", "Opens the running ticker's settings."},
    {Command::Show, "show", "", "Brings the running ticker forward, shown if it was hidden."},
    {Command::Toggle, "toggle", "显示/隐藏", "Hides the running ticker, or shows it again: for a keyboard shortcut."},
    {Command::Quit, "quit", "退出", "Ends the running ticker; returns once its price history is written."},
}};

constexpr const CommandRow& RowOf(Command command)
{
    for (const CommandRow& row : Commands)
        if (row.command == command)
            return row;
    return Commands.front(); // every command has its row: a test walks them
}

constexpr std::optional<Command> CommandNamed(std::string_view word)
{
    for (const CommandRow& row : Commands)
        if (row.word == word)
            return row.command;
    return std::nullopt;
}

constexpr std::string_view CommandWord(Command command)
{
    return RowOf(command).word;
}

} // namespace varnex::platform
