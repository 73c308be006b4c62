#pragma once

// How each command to the running copy is worded: its label in the menu and the desktop entry's
// actions (none: in neither), and its line in --help. Plain text, so that the tool that writes the
// desktop entry reads it too.

#include "platform/Commands.h"

#include <string_view>

namespace varnex::ui {

struct CommandWords
{
    platform::Command command;
    std::string_view label;
    std::string_view help;
};

inline constexpr CommandWords CommandWordTable[] = {
    {platform::Command::Refresh, "刷新价格", "Asks the running ticker for new prices."},
    {platform::Command::Settings, "设置", "Opens the running ticker's settings."},
    {platform::Command::Show, "", "Brings the running ticker forward, shown if it was hidden."},
    {platform::Command::Toggle, "显示/隐藏", "Hides the running ticker, or shows it again: for a keyboard shortcut."},
    {platform::Command::Quit, "退出", "Ends the running ticker; returns once its price history is written."},
};

constexpr const CommandWords& WordsOf(platform::Command command)
{
    for (const CommandWords& words : CommandWordTable)
        if (words.command == command)
            return words;
    return CommandWordTable[0]; // every command has its words: a test walks them
}

} // namespace varnex::ui
