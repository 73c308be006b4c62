#include "engine/DataFiles.h"

#include "varnex/BuildConfig.h"

#include "engine/Markets.h"

#include "base/FileSystem.h"
#include "engine/PriceHistory.h"

#include <charconv>
#include <cstdlib>

namespace varnex::engine {

namespace fs = base::fs;

std::string DataDirectoryFor(const std::string& executableDirectory, bool executableDirectoryWritable,
                             std::string_view xdgDataHome, std::string_view home)
{
    std::string beside = executableDirectory;
    if (beside.empty() || beside.back() != '/')
        beside += '/';
    // Where packages put programs: even a user who may write there (root) keeps data elsewhere.
    bool systemFolder = false;
    for (const std::string_view folder : {"/usr/bin/", "/usr/sbin/", "/usr/games/", "/usr/lib/", "/usr/libexec/",
                                          "/usr/local/bin/", "/usr/local/sbin/", "/usr/local/games/",
                                          "/usr/local/lib/", "/bin/", "/sbin/"})
        systemFolder = systemFolder || beside.rfind(folder, 0) == 0;
    if (executableDirectoryWritable && !systemFolder)
        return beside;
    std::string base;
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        base = xdgDataHome;
    else
        base = std::string(home) + "/.local/share";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/" + std::string(config::ExecutableName) + "/";
}

std::string DataFiles::DirectoryForThisUser()
{
    const std::string executableDirectory = fs::ExecutableDirectory();
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    return DataDirectoryFor(executableDirectory, fs::IsWritableDirectory(executableDirectory),
                            xdgDataHome ? xdgDataHome : "", fs::HomeDirectory());
}

DataFiles DataFiles::ForThisUser()
{
    const std::string directory = DirectoryForThisUser();
    if (directory != fs::ExecutableDirectory())
        fs::MakePrivateDirectories(directory);
    return DataFiles(directory);
}

LineList DefaultCodeList()
{
    return LineList({"sh000001", "sz399001"});
}

DataFiles::DataFiles(std::string directory)
    : m_directory(std::move(directory))
{
    if (m_directory->empty() || m_directory->back() != '/')
        *m_directory += '/';
}

std::string DataFiles::Directory() const
{
    return m_directory ? *m_directory : fs::ExecutableDirectory();
}

std::string DataFiles::PathOf(std::string_view fileName) const
{
    return Directory() + std::string(fileName);
}

LineList DataFiles::LoadCodeList() const
{
    const std::string path = PathOf(CodeFileName);
    if (!fs::FileExists(path))
        return DefaultCodeList();
    return LineList::FromText(WithoutByteOrderMark(fs::ReadWholeFile(path)));
}

std::optional<LineList> DataFiles::LoadTickerSettings() const
{
    const std::string path = PathOf(SettingFileName);
    if (!fs::FileExists(path))
        return std::nullopt;
    return LineList::FromText(WithoutByteOrderMark(fs::ReadWholeFile(path)));
}

void DataFiles::LoadPriceHistory(PriceHistory& history) const
{
    const std::string path = PathOf(PriceFileName);
    if (fs::FileExists(path)) {
        std::string text = fs::ReadWholeFile(path);
        if (WithoutByteOrderMark(text).size() != text.size())
            text.erase(0, 3);
        history.Load(std::move(text));
    }
}

std::optional<WindowPlace> DataFiles::LoadWindowPlace() const
{
    const std::string path = PathOf(PlaceFileName);
    if (!fs::FileExists(path))
        return std::nullopt;
    const LineList lines = LineList::FromText(WithoutByteOrderMark(fs::ReadWholeFile(path)));
    if (lines.Count() < 2)
        return std::nullopt;
    const auto whole = [](const std::string& text, int& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    WindowPlace place;
    if (!whole(lines.At(0), place.x) || !whole(lines.At(1), place.y))
        return std::nullopt;
    if (lines.Count() >= 3)
        place.screen = lines.At(2);
    return place;
}

void DataFiles::SaveWindowPlace(const WindowPlace& place) const
{
    fs::WriteWholeFile(PathOf(PlaceFileName), LineList({std::to_string(place.x), std::to_string(place.y), place.screen}).Text());
}

std::string DataFiles::LoadLineFile(std::string_view fileName) const
{
    const std::string path = PathOf(fileName);
    // No file is an empty one; a link that leads nowhere (into a folder not mounted) is a file
    // that cannot be read now, not one without lines.
    return fs::FileExists(path) || fs::IsLink(path) ? fs::ReadWholeFile(path) : std::string();
}

void DataFiles::SaveLineFile(std::string_view fileName, std::string_view text) const
{
    fs::WriteWholeFile(PathOf(fileName), text);
}

void DataFiles::SaveCodeText(std::string_view text) const
{
    fs::WriteWholeFile(PathOf(CodeFileName), text);
}

void DataFiles::SaveTickerSettings(const LineList& lines) const
{
    fs::WriteWholeFile(PathOf(SettingFileName), lines.Text());
}

void DataFiles::SavePriceHistory(const PriceHistory& history) const
{
    fs::WriteWholeFile(PathOf(PriceFileName), [&history](const fs::ByteSink& sink) { history.Write(sink); });
}

int DataFiles::RemoveSaveTemporaries() const
{
    return fs::RemoveSaveTemporaries(
        Directory(), {std::string(CodeFileName), std::string(SettingFileName), std::string(PriceFileName),
                      std::string(AlertFileName), std::string(PlaceFileName), std::string(HoldingFileName),
                      std::string(AlertStateFileName)});
}

bool IsMarketCode(std::string_view code)
{
    return MarketOfCode(code) != nullptr;
}

std::vector<NonMarketCode> NonMarketCodes(std::string_view codeText)
{
    std::vector<NonMarketCode> found;
    int number = 0;
    ForEachLine(WithoutByteOrderMark(codeText), [&](std::string_view line) {
        ++number;
        const std::string narrowed = HasWideForms(line) ? NarrowWidth(line) : std::string();
        const std::string_view code = Trim(narrowed.empty() ? line : std::string_view(narrowed));
        if (!code.empty() && !IsMarketCode(code))
            found.push_back({number, std::string(code)});
    });
    return found;
}

std::string CodeTextForSaving(std::string_view editedText)
{
    const std::string_view trimmed = Trim(editedText);
    if (trimmed.empty())
        return DefaultCodeList().Text(); // each default line carries its own CR LF
    // Each code in the form its service knows ("gb_AAPL" as "gb_aapl", full-width "ｓｈ６０１３１８"
    // as "sh601318"); every other byte as typed.
    std::string saved;
    saved.reserve(trimmed.size());
    size_t copied = 0;
    ForEachLine(trimmed, [&](std::string_view line) {
        const auto start = static_cast<size_t>(line.data() - trimmed.data());
        saved.append(trimmed.substr(copied, start - copied)); // the break before it
        std::string text = HasWideForms(line) ? NarrowWidth(line) : std::string(line);
        const std::string_view code = Trim(text);
        if (!code.empty()) {
            const auto at = static_cast<size_t>(code.data() - text.data());
            const size_t size = code.size();
            text.replace(at, size, ServiceCode(code));
        }
        saved += text;
        copied = start + line.size();
    });
    saved.append(trimmed.substr(copied));
    return saved;
}

} // namespace varnex::engine
