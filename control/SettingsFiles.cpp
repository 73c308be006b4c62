#include "control/SettingsFiles.h"

namespace varnex::control {

SettingsFiles::SettingsFiles(engine::DataFiles files, Autostart autostart)
    : m_files(std::move(files))
    , m_autostart(std::move(autostart))
{
}

void SettingsFiles::ReadOnto(engine::TickerSettings& settings) const
{
    if (const auto lines = m_files.LoadTickerSettings())
        engine::ReadSettingLines(*lines, settings);
    else
        settings = engine::FirstStartSettings();
}

void SettingsFiles::Save(std::optional<std::string_view> codeText, const engine::TickerSettings& settings,
                         bool startAtLogin, const engine::TickerSettings* before) const
{
    if (codeText)
        m_files.SaveCodeText(*codeText);
    // "setting.txt" is written only when a setting changed, keeping what this version does not know.
    std::optional<engine::LineList> existing;
    try {
        existing = m_files.LoadTickerSettings();
    } catch (const std::exception&) {
        existing.reset(); // unreadable: written whole, as the settings are now
    }
    const engine::LineList lines =
        existing ? engine::WriteSettingLines(settings, *existing, before) : engine::WriteSettingLines(settings);
    if (!existing || !engine::SettingLinesSayTheSame(lines, *existing))
        m_files.SaveTickerSettings(lines);
    if (startAtLogin != m_autostart.IsOn())
        m_autostart.Set(startAtLogin);
}

} // namespace varnex::control
