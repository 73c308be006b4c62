// Writes the menu entry at build time: the entry as configured, then its actions, each command of
// the command table that has a label in the menu, named in the program's Chinese and, from the
// English translation, in English.

#include "ui/CommandWords.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string ReadWhole(const char* path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ok = in || in.eof();
    return text;
}

// The English of a command's label in the translation (a .ts file), or nothing.
std::string EnglishOf(const std::string& translations, std::string_view label)
{
    const size_t context = translations.find(std::string("<name>") + varnex::ui::WordsContext + "</name>");
    if (context == std::string::npos)
        return {};
    const size_t contextEnd = translations.find("</context>", context);
    const size_t source = translations.find("<source>" + std::string(label) + "</source>", context);
    if (source == std::string::npos || source > contextEnd)
        return {};
    const std::string open = "<translation>";
    const size_t start = translations.find(open, source);
    const size_t end = translations.find("</translation>", start);
    if (start == std::string::npos || end == std::string::npos || end > translations.find("</message>", source))
        return {};
    return translations.substr(start + open.size(), end - start - open.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: " << argv[0] << " ENTRY.in ENTRY EXECUTABLE [TRANSLATION.ts]\n";
        return 2;
    }
    std::string translations;
    if (argc == 5) {
        bool read = false;
        translations = ReadWhole(argv[4], read);
        if (!read) {
            std::cerr << argv[0] << ": cannot read " << argv[4] << "\n";
            return 1;
        }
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
        {
            text.append("\n[Desktop Action ").append(row.word).append("]\nName=").append(label).append("\n");
            if (const std::string english = EnglishOf(translations, label); !english.empty())
                text.append("Name[en]=").append(english).append("\n");
            text.append("Exec=").append(executable).append(" --").append(row.word).append("\n");
        }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
