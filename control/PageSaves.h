#pragma once

#include "control/SaveOutcome.h"
#include "control/SettingsFiles.h"
#include "engine/Settings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace varnex::control {

// The settings dialog's saves: the files as last read for it, each page's save with its own
// outcome, and what was saved since the saves were last taken to be applied.
class PageSaves
{
public:
    // inForce: the settings in force, whose "setting.txt" lines this version cannot read are kept
    // while they stay unchanged.
    PageSaves(const SettingsFiles& files, const engine::TickerSettings& inForce);

    // The files as the dialog shows them. A failure is reported; what was read before it is
    // returned (nothing when the code list could not be read) and kept for State.
    std::optional<EditableSettings> Read(const std::function<void(const QString&)>& report);
    // The files as last read, and as the pages saved them since.
    const EditableSettings& State() const { return m_editable; }

    // The code list as the person edited it is written trimmed, or as the two default codes when
    // nothing is left; written: the bytes of "code.txt" then.
    SaveOutcome SaveCodeList(const QByteArray& edited, QByteArray& written);
    // "setting.txt" for these settings.
    SaveOutcome SaveChosenSettings(const engine::TickerSettings& settings);
    SaveOutcome SaveStartAtLogin(bool on);

    // The settings as saved, when the code list or the settings were saved since the last call.
    std::optional<engine::TickerSettings> TakeSaved();

private:
    const SettingsFiles& m_files;
    const engine::TickerSettings& m_inForce;
    EditableSettings m_editable;
    bool m_saved = false;
};

} // namespace varnex::control
