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
                         bool startAtLogin) const
{
    if (codeText)
        m_files.SaveCodeText(*codeText);
    m_files.SaveTickerSettings(engine::WriteSettingLines(settings));
    if (startAtLogin != m_autostart.IsOn())
        m_autostart.Set(startAtLogin);
}

} // namespace varnex::control
