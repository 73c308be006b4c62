#include "engine/DataFiles.h"

#include "engine/FileSystem.h"
#include "engine/PriceHistory.h"

namespace varnex::engine {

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
    return LineList::FromText(fs::ReadWholeFile(path));
}

std::optional<LineList> DataFiles::LoadTickerSettings() const
{
    const std::string path = PathOf(SettingFileName);
    if (!fs::FileExists(path))
        return std::nullopt;
    return LineList::FromText(fs::ReadWholeFile(path));
}

void DataFiles::LoadPriceHistory(PriceHistory& history) const
{
    const std::string path = PathOf(PriceFileName);
    if (fs::FileExists(path))
        history.Load(fs::ReadWholeFile(path));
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

bool ReadStayOnTopLine(const std::string& line)
{
    return line == "1";
}

RefreshChoice ReadRefreshLine(const std::string& line)
{
    if (line == "8")
        return RefreshChoice::Every8s;
    if (line == "30")
        return RefreshChoice::Every30s;
    return RefreshChoice::None;
}

SizeChoice ReadSizeLine(const std::string& line)
{
    if (line == "30")
        return SizeChoice::Small;
    if (line == "50")
        return SizeChoice::Normal;
    if (line == "80")
        return SizeChoice::Large;
    return SizeChoice::None;
}

int RefreshIntervalMs(RefreshChoice choice)
{
    switch (choice) {
    case RefreshChoice::Every8s:
        return 8000;
    case RefreshChoice::Every30s:
        return 30000;
    case RefreshChoice::None:
        break;
    }
    return 0;
}

int FontSizePoints(SizeChoice choice)
{
    switch (choice) {
    case SizeChoice::Small:
        return 8;
    case SizeChoice::Normal:
        return 10;
    case SizeChoice::Large:
        return 14;
    case SizeChoice::None:
        break;
    }
    return 0;
}

std::string CodeTextForSaving(std::string_view editedText)
{
    const std::string_view trimmed = Trim(editedText);
    if (trimmed.empty())
        return DefaultCodeList().Text(); // each default line carries its own CR LF
    return std::string(trimmed);
}

LineList WriteSettingLines(bool stayOnTop, RefreshChoice refresh, SizeChoice size)
{
    LineList lines;
    lines.Append(stayOnTop ? "1" : "0");
    if (refresh == RefreshChoice::Every8s)
        lines.Append("8");
    else if (refresh == RefreshChoice::Every30s)
        lines.Append("30");
    if (size == SizeChoice::Small)
        lines.Append("30");
    else if (size == SizeChoice::Normal)
        lines.Append("50");
    else if (size == SizeChoice::Large)
        lines.Append("80");
    return lines;
}

} // namespace varnex::engine
