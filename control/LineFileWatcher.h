#pragma once

#include "control/SaveOutcome.h"
#include "engine/DataFiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace varnex::control {

// A file of one item a line beside the program ("alert.txt", "holding.txt"): read at Load (no
// file: empty), written atomically and byte for byte by Save, its text as last read or written
// kept for the editor. The capability that owns it says what it does with each text it takes; a
// failure to read is reported, and one to write is told to the caller; either leaves the text, and
// what was taken from it, as they were.
class LineFileWatcher : public QObject
{
    Q_OBJECT
public:
    using Take = std::function<void(const QByteArray& text)>;

    LineFileWatcher(engine::DataFiles files, std::string_view fileName, Take take, QObject* parent = nullptr);

    // True when the file was read (no file reads as empty).
    bool Load();
    // Nothing to save when the text is the same as last read or written.
    SaveOutcome Save(const QByteArray& text);
    const QByteArray& Text() const { return m_text; }

signals:
    void ErrorReported(const QString& message);

private:
    engine::DataFiles m_files;
    std::string m_fileName;
    Take m_take;
    QByteArray m_text;
};

} // namespace varnex::control
