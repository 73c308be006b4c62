#include "ui/LineFileEditor.h"

#include <QCoreApplication>

#include "ui/SettingsDialog.h"

#include "control/LineFileWatcher.h"
#include "engine/Text.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace varnex::ui {

QSet<quint64> ListedCodes(const QString& codeText)
{
    QSet<quint64> listed;
    for (const QString& code : codeText.split(QLatin1Char('\n')))
        listed.insert(engine::CodeNumber(code.trimmed().toStdString()));
    return listed;
}

// The token as written, cut short when long: the hint must not widen the dialog.
QString QuotedToken(const std::string& token)
{
    constexpr int MostShown = 24;
    QString shown = QString::fromLocal8Bit(token.c_str());
    if (shown.size() > MostShown)
        shown = shown.left(MostShown - 1) + QStringLiteral("…");
    return QStringLiteral("\"%1\"").arg(shown);
}

QStringList HintList::Lines() const
{
    QStringList lines = m_lines;
    if (m_more > 0)
        lines << QCoreApplication::translate("varnex::ui::LineFileEditor", "……（另有 %1 处）").arg(m_more);
    return lines;
}

void AddLineFilePage(SettingsDialog& settings, const char* title, LineFileEditor* editor,
                     control::LineFileWatcher& file)
{
    editor->SetFile(file);
    settings.AddPage(editor, title);
    editor->SetCodes(settings.CodeText());
    QObject::connect(&settings, &SettingsDialog::CodesEdited, editor, &LineFileEditor::SetCodes);
}

LineFileEditor::LineFileEditor(const QString& name, const char* placeholder, Hints hints, QWidget* parent)
    : SettingsPage(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_hint(new QLabel(this))
    , m_placeholder(placeholder)
    , m_hints(std::move(hints))
{
    const QString singular = name.endsWith(QLatin1Char('s')) ? name.chopped(1) : name;
    setObjectName(name + QStringLiteral("Tab"));
    m_edit->setObjectName(singular + QStringLiteral("Edit"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlaceholderText(tr(m_placeholder));
    m_hint->setObjectName(singular + QStringLiteral("Hint"));
    m_hint->setStyleSheet(QStringLiteral("color: #b00000"));
    m_hint->setWordWrap(true);
    m_hint->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_hint);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &LineFileEditor::UpdateHint);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { m_edited = m_edited || !m_setting; });
    ReserveHintRoom();
}

void LineFileEditor::Fill()
{
    if (m_file)
        SetText(m_file->Text());
}

control::SaveOutcome LineFileEditor::Save()
{
    if (!m_file || !Edited())
        return control::SaveOutcome::NothingToSave();
    const QByteArray text = Text();
    const control::SaveOutcome outcome = m_file->Save(text);
    if (!outcome.IsFailed()) // what is shown is what the file holds now
        SetText(text);
    return outcome;
}

void LineFileEditor::SetText(const QByteArray& text)
{
    m_setLines.clear();
    QStringList shown;
    engine::ForEachLine(std::string_view(text.constData(), static_cast<size_t>(text.size())), [&](std::string_view line) {
        const QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
        m_setLines.append({QString::fromLocal8Bit(bytes), bytes});
        shown << m_setLines.last().first;
    });
    m_setting = true;
    m_edit->setPlainText(shown.join(QLatin1Char('\n')));
    m_setting = false;
    m_edited = false;
    m_setText = m_edit->toPlainText();
}

bool LineFileEditor::Edited() const
{
    return m_edited && m_edit->toPlainText() != m_setText;
}

QByteArray LineFileEditor::Text() const
{
    const QString edited = m_edit->toPlainText();
    if (edited.isEmpty())
        return {};
    // A line that reads as one that was set keeps that line's bytes: a comment in another
    // encoding would not survive the round trip through the editor's text. Each line set is
    // taken once, equal ones in their order. Most lines stand where they were set, so the next
    // one not taken is tried first; only the others are looked up, in an index made when the
    // first of them comes: a million lines are saved in one pass.
    const qsizetype count = m_setLines.size();
    std::vector<bool> taken(static_cast<size_t>(count), false);
    struct Places
    {
        QList<qsizetype> at; // ascending
        qsizetype next = 0;  // the first that may not be taken yet
    };
    QHash<QStringView, Places> index;
    bool indexed = false;
    qsizetype expected = 0;
    QByteArray text;
    text.reserve(edited.size() + edited.size() / 8);
    const auto take = [&](qsizetype i) {
        taken[static_cast<size_t>(i)] = true;
        text += m_setLines[i].second;
    };
    for (const QStringView line : QStringView(edited).split(QLatin1Char('\n'))) {
        while (expected < count && taken[static_cast<size_t>(expected)])
            ++expected;
        if (expected < count && m_setLines[expected].first == line) {
            take(expected++);
        } else {
            if (!indexed) {
                indexed = true;
                index.reserve(count);
                for (qsizetype i = 0; i < count; ++i)
                    index[QStringView(m_setLines[i].first)].at.append(i);
            }
            qsizetype found = -1;
            if (const auto places = index.find(line); places != index.end()) {
                while (places->next < places->at.size() && taken[static_cast<size_t>(places->at[places->next])])
                    ++places->next;
                if (places->next < places->at.size())
                    found = places->at[places->next++];
            }
            if (found >= 0) {
                take(found);
                if (found >= expected)
                    expected = found + 1; // the lines between were removed or moved
            } else {
                text += line.toLocal8Bit();
            }
        }
        text += "\r\n";
    }
    return text;
}

void LineFileEditor::SetCodes(const QString& codeText)
{
    m_codes = codeText;
    UpdateHint();
}

namespace {
constexpr int MostHintsShown = 4;
}

void LineFileEditor::ReserveHintRoom()
{
    // Room for the most the hint says (and the count of the others), shown or not, so that a hint
    // neither grows the dialog nor moves its buttons.
    ReserveLinesFor(m_hint, MostHintsShown + 1);
}

void LineFileEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        ReserveHintRoom();
    if (event->type() == QEvent::LanguageChange) {
        m_edit->setPlaceholderText(tr(m_placeholder));
        UpdateHint();
    }
    SettingsPage::changeEvent(event);
}

void LineFileEditor::UpdateHint()
{
    const QStringList hints = m_hints(m_edit->toPlainText(), m_codes, MostHintsShown);
    m_hint->setText(hints.join(QLatin1Char('\n')));
    m_hint->setVisible(!hints.isEmpty());
}

} // namespace varnex::ui
