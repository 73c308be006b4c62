#pragma once

#include "control/Autostart.h"
#include "engine/DataFiles.h"
#include "engine/Settings.h"

#include <optional>
#include <string_view>

namespace varnex::control {

// What the settings dialog edits: the code list and the settings.
struct EditableSettings
{
    engine::LineList codes;
    engine::TickerSettings settings;
};

// The interface's language as "setting.txt" chooses it, read before the windows are made (and
// before the command line's words): a file that cannot be read, or says nothing, follows the system.
engine::LanguageChoice LanguageOnFile(const engine::DataFiles& files);

// The files the settings dialog edits: "code.txt", "setting.txt" and the autostart entry.
class SettingsFiles
{
public:
    SettingsFiles(engine::DataFiles files, Autostart autostart);

    // Reads "setting.txt" onto settings; no file gives the first start's settings. Throws like
    // engine::ReadSettingLines, with every line before the missing one read.
    void ReadOnto(engine::TickerSettings& settings) const;
    engine::LineList ReadCodes() const { return m_files.LoadCodeList(); }
    bool StartsAtLogin() const { return m_autostart.IsOn(); }
    // Writes "code.txt" (unless codeText is none: the list was not changed) and "setting.txt",
    // then makes or removes the autostart entry; throws at the first failure.
    // before: the settings in force, whose lines this version cannot read are kept while unchanged.
    void Save(std::optional<std::string_view> codeText, const engine::TickerSettings& settings, bool startAtLogin,
              const engine::TickerSettings* before = nullptr) const;
    // Each of the above on its own; each throws when it fails.
    void SaveCodes(std::string_view codeText) const { m_files.SaveCodeText(codeText); }
    // False when "setting.txt" says so already: nothing is written.
    bool SaveSettings(const engine::TickerSettings& settings, const engine::TickerSettings* before = nullptr) const;
    // False when the entry is already as asked.
    bool SetStartAtLogin(bool on) const;

private:
    engine::DataFiles m_files;
    Autostart m_autostart;
};

} // namespace varnex::control
