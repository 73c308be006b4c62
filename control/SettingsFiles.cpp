#include "control/SettingsFiles.h"

namespace varnex::control {

engine::LanguageChoice LanguageOnFile(const engine::DataFiles& files)
{
    engine::TickerSettings settings;
    try {
        if (const auto lines = files.LoadTickerSettings())
            engine::ReadSettingLines(*lines, settings);
    } catch (const std::exception&) {
        // The settings' own reading reports it, once the program runs.
        return engine::LanguageChoice::FollowSystem;
    }
    return settings.language;
}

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
        SaveCodes(*codeText);
    SaveSettings(settings, before);
    SetStartAtLogin(startAtLogin);
}

bool SettingsFiles::SaveSettings(const engine::TickerSettings& settings, const engine::TickerSettings* before) const
{
    // "setting.txt" is written only when a setting changed, keeping what this version does not know.
    std::optional<engine::LineList> existing;
    try {
        existing = m_files.LoadTickerSettings();
    } catch (const std::exception&) {
        existing.reset(); // unreadable: written whole, as the settings are now
    }
    const engine::LineList lines =
        existing ? engine::WriteSettingLines(settings, *existing, before) : engine::WriteSettingLines(settings);
    if (existing && engine::SettingLinesSayTheSame(lines, *existing))
        return false;
    m_files.SaveTickerSettings(lines);
    return true;
}

bool SettingsFiles::SetStartAtLogin(bool on) const
{
    if (on == m_autostart.IsOn())
        return false;
    m_autostart.Set(on);
    return true;
}

} // namespace varnex::control
