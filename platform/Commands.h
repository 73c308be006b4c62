#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace varnex::platform {

// What the user may ask of the running copy, from its menu or from another process.
enum class Command { Refresh, Settings, Show, Toggle, Quit };

// Each command once: its word (on the wire, as the option "--word" and as the desktop entry's
// action id). The menu, the options, the channel and the desktop entry are all read from here;
// their words are the views' (ui/CommandWords.h).
struct CommandRow
{
    Command command;
    std::string_view word;
};

inline constexpr std::array<CommandRow, 5> Commands{{
    {Command::Refresh, "refresh"},
    {Command::Settings, "settings"},
    {Command::Show, "show"},
    {Command::Toggle, "toggle"},
    {Command::Quit, "quit"},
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
