#include "control/LineFileWatcher.h"

namespace varnex::control {

LineFileWatcher::LineFileWatcher(engine::DataFiles files, std::string_view fileName, Take take, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_fileName(fileName)
    , m_take(std::move(take))
{
}

bool LineFileWatcher::Load()
{
    QByteArray text;
    try {
        text = QByteArray::fromStdString(m_files.LoadLineFile(m_fileName));
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
        return false;
    }
    m_text = text;
    m_take(m_text);
    return true;
}

SaveOutcome LineFileWatcher::Save(const QByteArray& text)
{
    if (text == m_text)
        return SaveOutcome::NothingToSave();
    try {
        m_files.SaveLineFile(m_fileName, std::string_view(text.constData(), static_cast<size_t>(text.size())));
    } catch (const std::exception& e) {
        return SaveOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
    m_text = text;
    m_take(m_text);
    return SaveOutcome::Saved();
}

} // namespace varnex::control
