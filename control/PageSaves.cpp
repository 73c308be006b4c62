#include "control/PageSaves.h"

#include <exception>

namespace varnex::control {

namespace {

// A save: Saved when write wrote, NothingToSave when it found nothing to write.
SaveOutcome Outcome(const std::function<bool()>& write)
{
    try {
        return write() ? SaveOutcome::Saved() : SaveOutcome::NothingToSave();
    } catch (const std::exception& e) {
        return SaveOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

PageSaves::PageSaves(const SettingsFiles& files, const engine::TickerSettings& inForce)
    : m_files(files)
    , m_inForce(inForce)
{
}

std::optional<EditableSettings> PageSaves::Read(const std::function<void(const QString&)>& report)
{
    EditableSettings editable;
    try {
        editable.codes = m_files.ReadCodes();
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
        return std::nullopt;
    }
    try {
        m_files.ReadOnto(editable.settings);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    m_editable = editable;
    return editable;
}

SaveOutcome PageSaves::SaveCodeList(const QByteArray& edited, QByteArray& written)
{
    const std::string text =
        engine::CodeTextForSaving(std::string_view(edited.constData(), static_cast<size_t>(edited.size())));
    SaveOutcome outcome = Outcome([&] {
        m_files.SaveCodes(text);
        return true;
    });
    if (outcome.IsFailed())
        return outcome;
    written = QByteArray::fromStdString(text);
    m_editable.codes = engine::LineList::FromText(text);
    m_saved = true;
    return outcome;
}

SaveOutcome PageSaves::SaveChosenSettings(const engine::TickerSettings& settings)
{
    SaveOutcome outcome = Outcome([&] { return m_files.SaveSettings(settings, &m_inForce); });
    if (outcome.IsFailed())
        return outcome;
    m_editable.settings = settings;
    m_saved = true;
    return outcome;
}

SaveOutcome PageSaves::SaveStartAtLogin(bool on)
{
    return Outcome([&] { return m_files.SetStartAtLogin(on); });
}

std::optional<engine::TickerSettings> PageSaves::TakeSaved()
{
    if (!m_saved)
        return std::nullopt;
    m_saved = false;
    return m_editable.settings;
}

} // namespace varnex::control
