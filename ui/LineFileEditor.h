#pragma once

#include "ui/SettingsPage.h"

#include "engine/Markets.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace varnex::control {
class LineFileWatcher;
}

namespace varnex::ui {

class SettingsDialog;

// A tab that edits one of the data files a line at a time ("alert.txt", "holding.txt"): a plain
// editor, and under it a hint naming each line that does not read. Saved with OK and Apply only
// when the person changed it, every line that was not touched keeping its bytes; an edit made to
// the file meanwhile outside the program is not written over for nothing.
class LineFileEditor : public SettingsPage
{
    Q_OBJECT
public:
    // The hint's lines for the editor's text and the code list's text, at most `most` of them in
    // full (HintList).
    using Hints = std::function<QStringList(const QString& text, const QString& codes, int most)>;
    // The names are the objects' names: "alerts" gives "alertsTab", "alertEdit" and "alertHint".
    // placeholder: a source text of this class's translations.
    LineFileEditor(const QString& name, const char* placeholder, Hints hints, QWidget* parent = nullptr);

    // The file the page shows and saves; without one it only edits.
    void SetFile(control::LineFileWatcher& file) { m_file = &file; }
    // What the file held when last read or written.
    void Fill() override;
    // True once the person has changed the text since it was set: only then is it saved.
    // Typed and deleted back to the text as it was set is no edit.
    bool Edited() const override;
    // Once saved, shows what the file then holds.
    control::SaveOutcome Save() override;

    // The file's bytes into the editor, and back: each line ending in CR LF, every line that reads
    // as it did kept byte for byte (a comment in another encoding included).
    void SetText(const QByteArray& text);
    QByteArray Text() const;
    // The code list as the dialog's editor holds it now.
    void SetCodes(const QString& codeText);

protected:
    void changeEvent(QEvent* event) override;

private:
    void UpdateHint();
    // Keeps the room of the longest hint under the editor, in the font in force.
    void ReserveHintRoom();

    QPlainTextEdit* m_edit;
    QLabel* m_hint;
    const char* m_placeholder;
    Hints m_hints;
    control::LineFileWatcher* m_file = nullptr;
    QString m_codes;
    bool m_setting = false;
    bool m_edited = false;
    // The lines as set, as shown and as their bytes.
    QList<QPair<QString, QByteArray>> m_setLines;
    QString m_setText; // as the editor showed it when set
};

// The hints of a tab: the first ones in full, the others only counted, so that a file of a million
// faulty lines costs no million texts at every keystroke.
class HintList
{
public:
    explicit HintList(int most)
        : m_most(most)
    {
    }
    // True once as many hints are held in full as are shown: a further one is only counted.
    bool Full() const { return m_lines.size() >= m_most; }
    // A line's hint, if it has one: the fault of a line that does not read, else the note of one
    // whose code is not listed; each text made only when it is shown.
    template <typename FaultText, typename UnlistedText>
    void AddLineHint(bool faulty, bool unlisted, FaultText faultText, UnlistedText unlistedText)
    {
        if (!faulty && !unlisted)
            return;
        if (Full())
            ++m_more;
        else
            m_lines << (faulty ? faultText() : unlistedText());
    }
    // The hints in full, then "……（另有 N 处）" for the others.
    QStringList Lines() const;

private:
    int m_most;
    int m_more = 0;
    QStringList m_lines;
};

// A token of a line at fault, quoted, cut short when long: the hint must not widen the dialog.
QString QuotedToken(const std::string& token);

// The codes of the code list's text, as the refresh tells them apart (letter case aside).
QSet<quint64> ListedCodes(const QString& codeText);

// The hints of a line file's lines as read: a line at fault by its fault's text, else a line whose
// code is not in the code list by "第 N 行：CODE 不在代码列表中，" and what that means for it.
template <typename Line, typename CodeOf, typename FaultText>
QStringList LineHints(const std::vector<Line>& lines, const QString& codeText, int most, const QString& unlisted,
                      CodeOf codeOf, FaultText faultText)
{
    const QSet<quint64> listed = ListedCodes(codeText);
    HintList hints(most);
    for (const Line& line : lines) {
        const std::string* code = codeOf(line);
        hints.AddLineHint(line.fault != decltype(line.fault)::None, code && !listed.contains(engine::CodeNumber(*code)),
                          [&] { return faultText(line); },
                          [&] {
                              return QCoreApplication::translate("varnex::ui::LineFileEditor", "第 %1 行：%2 不在代码列表中，%3")
                                  .arg(line.number)
                                  .arg(QString::fromStdString(*code), unlisted);
                          });
    }
    return hints.Lines();
}

// The hints of a line file's text, read by the capability's own reader (lines whose item, when it
// reads, has a code): see LineHints.
template <typename Read, typename FaultText>
QStringList LineFileHints(Read read, const QString& text, const QString& codeText, int most, const QString& unlisted,
                          FaultText faultText)
{
    const QByteArray bytes = text.toLocal8Bit();
    return LineHints(read(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), codeText, most, unlisted,
                     [](const auto& line) { return line.item ? &line.item->code : nullptr; }, faultText);
}

// Makes the editor a tab of the dialog, named title (as SettingsDialog::AddPage takes it), over the
// file; its hints follow the code list as it is edited.
void AddLineFilePage(SettingsDialog& settings, const char* title, LineFileEditor* editor,
                     control::LineFileWatcher& file);

} // namespace varnex::ui
