#pragma once

// How each command to the running copy is worded: its label in the menu and the desktop entry's
// actions (none: in neither), and its line in --help. Plain text, so that the tool that writes the
// desktop entry reads it too; both are source texts of the translations, in WordsContext.

#include "platform/Commands.h"

#include <string_view>

#ifndef QT_TRANSLATE_NOOP // the desktop entry's tool is built without the toolkit
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace varnex::ui {

struct CommandWords
{
    platform::Command command;
    std::string_view label;
    std::string_view help;
};

inline constexpr const char* WordsContext = "varnex::ui::CommandWords";

inline constexpr CommandWords CommandWordTable[] = {
    {platform::Command::Refresh, QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "刷新价格"),
     QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "Asks the running ticker for new prices.")},
    {platform::Command::Settings, QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "设置"),
     QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "Opens the running ticker's settings.")},
    {platform::Command::Show, "",
     QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "Brings the running ticker forward, shown if it was hidden.")},
    {platform::Command::Toggle, QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "显示/隐藏"),
     QT_TRANSLATE_NOOP("varnex::ui::CommandWords",
                       "Hides the running ticker, or shows it again: for a keyboard shortcut.")},
    {platform::Command::Quit, QT_TRANSLATE_NOOP("varnex::ui::CommandWords", "退出"),
     QT_TRANSLATE_NOOP("varnex::ui::CommandWords",
                       "Ends the running ticker; returns once its price history is written.")},
};

constexpr const CommandWords& WordsOf(platform::Command command)
{
    for (const CommandWords& words : CommandWordTable)
        if (words.command == command)
            return words;
    return CommandWordTable[0]; // every command has its words: a test walks them
}

} // namespace varnex::ui
