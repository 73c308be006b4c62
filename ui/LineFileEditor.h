#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace varnex::ui {

// A tab that edits one of the data files a line at a time ("alert.txt", "holding.txt"): a plain
// editor, and under it a hint naming each line that does not read. Saved with OK and Apply only
// when the person changed it, every line that was not touched keeping its bytes.
class LineFileEditor : public QWidget
{
    Q_OBJECT
public:
    // The hint's lines for the editor's text and the code list's text.
    using Hints = std::function<QStringList(const QString& text, const QString& codes)>;
    // The names are the objects' names: "alerts" gives "alertsTab", "alertEdit" and "alertHint".
    LineFileEditor(const QString& name, const QString& placeholder, Hints hints, QWidget* parent = nullptr);

    // The file's bytes into the editor, and back: each line ending in CR LF, every line that reads
    // as it did kept byte for byte (a comment in another encoding included).
    void SetText(const QByteArray& text);
    QByteArray Text() const;
    // True once the person has changed the text since it was set: only then is it saved.
    bool Edited() const { return m_edited; }
    // The code list as the dialog's editor holds it now.
    void SetCodes(const QString& codeText);

private:
    void UpdateHint();

    QPlainTextEdit* m_edit;
    QLabel* m_hint;
    Hints m_hints;
    QString m_codes;
    bool m_setting = false;
    bool m_edited = false;
    // The lines as set, as shown and as their bytes.
    QList<QPair<QString, QByteArray>> m_setLines;
};

// A token of a line at fault, quoted, cut short when long: the hint must not widen the dialog.
QString QuotedToken(const std::string& token);

} // namespace varnex::ui
