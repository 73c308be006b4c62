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

int DataFiles::RemoveSaveTemporaries() const
{
    return fs::RemoveSaveTemporaries(
        Directory(), {std::string(CodeFileName), std::string(SettingFileName), std::string(PriceFileName)});
}

std::string CodeTextForSaving(std::string_view editedText)
{
    const std::string_view trimmed = Trim(editedText);
    if (trimmed.empty())
        return DefaultCodeList().Text(); // each default line carries its own CR LF
    return std::string(trimmed);
}

} // namespace varnex::engine
