#include "ui/LineFileEditor.h"

#include "engine/Text.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace varnex::ui {

// The token as written, cut short when long: the hint must not widen the dialog.
QString QuotedToken(const std::string& token)
{
    constexpr int MostShown = 24;
    QString shown = QString::fromLocal8Bit(token.c_str());
    if (shown.size() > MostShown)
        shown = shown.left(MostShown - 1) + QStringLiteral("…");
    return QStringLiteral("\"%1\"").arg(shown);
}

LineFileEditor::LineFileEditor(const QString& name, const QString& placeholder, Hints hints, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_hint(new QLabel(this))
    , m_hints(std::move(hints))
{
    const QString singular = name.endsWith(QLatin1Char('s')) ? name.chopped(1) : name;
    setObjectName(name + QStringLiteral("Tab"));
    m_edit->setObjectName(singular + QStringLiteral("Edit"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlaceholderText(placeholder);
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
}

QByteArray LineFileEditor::Text() const
{
    const QString edited = m_edit->toPlainText();
    if (edited.isEmpty())
        return {};
    // A line that reads as one that was set keeps that line's bytes: a comment in another
    // encoding would not survive the round trip through the editor's text. Equal lines are taken
    // in their order, each once; one look-up a line keeps a save of a million lines linear.
    QHash<QString, QList<qsizetype>> setAt;
    setAt.reserve(m_setLines.size());
    for (qsizetype i = 0; i < m_setLines.size(); ++i)
        setAt[m_setLines[i].first].append(i);
    QHash<QString, qsizetype> taken;
    QByteArray text;
    text.reserve(edited.size() + edited.size() / 8);
    for (const QStringView line : QStringView(edited).split(QLatin1Char('\n'))) {
        const QString key = line.toString();
        const auto found = setAt.constFind(key);
        qsizetype& next = taken[key];
        if (found != setAt.constEnd() && next < found->size())
            text += m_setLines[found->at(next++)].second;
        else
            text += line.toLocal8Bit();
        text += "\r\n";
    }
    return text;
}

void LineFileEditor::SetCodes(const QString& codeText)
{
    m_codes = codeText;
    UpdateHint();
}

void LineFileEditor::UpdateHint()
{
    QStringList hints = m_hints(m_edit->toPlainText(), m_codes);
    constexpr int MostShown = 4;
    if (hints.size() > MostShown) {
        const auto more = hints.size() - MostShown;
        hints = hints.mid(0, MostShown) << QStringLiteral("……（另有 %1 处）").arg(more);
    }
    m_hint->setText(hints.join(QLatin1Char('\n')));
    m_hint->setVisible(!hints.isEmpty());
}

} // namespace varnex::ui
