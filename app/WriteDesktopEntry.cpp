// Writes the menu entry at build time: the entry as configured, then its actions, each command of
// the command table that has a label in the menu.

#include "ui/CommandWords.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " ENTRY.in ENTRY EXECUTABLE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string entry{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string executable = argv[3];
    std::string text = entry;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "Actions=";
    for (const auto& row : varnex::platform::Commands)
        if (!varnex::ui::WordsOf(row.command).label.empty())
            text.append(row.word).append(";");
    text += '\n';
    for (const auto& row : varnex::platform::Commands)
        if (const auto label = varnex::ui::WordsOf(row.command).label; !label.empty())
            text.append("\n[Desktop Action ").append(row.word).append("]\nName=").append(label)
                .append("\nExec=").append(executable).append(" --").append(row.word).append("\n");
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
