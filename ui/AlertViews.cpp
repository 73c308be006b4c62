#include "ui/AlertViews.h"

#include "ui/SettingsDialog.h"
#include "ui/StatusText.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include "engine/AlertRules.h"
#include "engine/DataFiles.h"
#include "engine/Text.h"
#include "platform/DesktopNotifications.h"

#include <QLabel>

#include <algorithm>
#include <QPlainTextEdit>
#include <QSet>
#include <QVBoxLayout>

namespace varnex::ui {

namespace {

// The token as written, cut short when long: the hint must not widen the dialog.
QString Quoted(const std::string& token)
{
    constexpr int MostShown = 24;
    QString shown = QString::fromLocal8Bit(token.c_str());
    if (shown.size() > MostShown)
        shown = shown.left(MostShown - 1) + QStringLiteral("…");
    return QStringLiteral("\"%1\"").arg(shown);
}

QString FaultText(const engine::AlertLine& line)
{
    using engine::AlertFault;
    const QString where = QStringLiteral("第 %1 行：").arg(line.number);
    switch (line.fault) {
    case AlertFault::Code:
        return where + QStringLiteral("%1 不是可用的代码").arg(Quoted(line.token));
    case AlertFault::Operator:
        return where + (line.token.empty() ? QStringLiteral("缺少 >= 或 <=")
                                           : QStringLiteral("%1 不是 >= 或 <=").arg(Quoted(line.token)));
    case AlertFault::Value:
        return where + (line.token.empty() ? QStringLiteral("缺少价格或涨跌幅")
                                           : QStringLiteral("%1 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）").arg(Quoted(line.token)));
    case AlertFault::Extra:
        return where + QStringLiteral("多余的 %1").arg(Quoted(line.token));
    case AlertFault::None:
        break;
    }
    return {};
}

} // namespace

QStringList AlertHints(const QString& rules, const QString& codes)
{
    QSet<QString> listed;
    for (const QString& code : codes.split(QLatin1Char('\n')))
        listed.insert(code.trimmed().toLower());
    const QByteArray bytes = rules.toLocal8Bit();
    QStringList hints;
    for (const auto& line : engine::ReadAlertLines(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        if (line.fault != engine::AlertFault::None)
            hints << FaultText(line);
        else if (line.rule && !listed.contains(QString::fromStdString(line.rule->code)))
            hints << QStringLiteral("第 %1 行：%2 不在代码列表中，不会提醒").arg(line.number).arg(QString::fromStdString(line.rule->code));
    }
    return hints;
}

AlertEditor::AlertEditor(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_hint(new QLabel(this))
{
    setObjectName(QStringLiteral("alertsTab"));
    m_edit->setObjectName(QStringLiteral("alertEdit"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlaceholderText(QStringLiteral("一行一条提醒：代码 >= 或 <= 价格或涨跌幅\n如：\nsh600000 >= 10.50\nsz000001 <= -3%"));
    m_hint->setObjectName(QStringLiteral("alertHint"));
    m_hint->setStyleSheet(QStringLiteral("color: #b00000"));
    m_hint->setWordWrap(true);
    m_hint->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_hint);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &AlertEditor::UpdateHint);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { m_edited = m_edited || !m_setting; });
}

void AlertEditor::SetText(const QByteArray& text)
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

QByteArray AlertEditor::Text() const
{
    const QString edited = m_edit->toPlainText();
    if (edited.isEmpty())
        return {};
    // A line that reads as one that was set keeps that line's bytes: a comment in another
    // encoding would not survive the round trip through the editor's text.
    QList<QPair<QString, QByteArray>> unused = m_setLines;
    QByteArray text;
    for (const QString& line : edited.split(QLatin1Char('\n'))) {
        const auto same = std::find_if(unused.begin(), unused.end(), [&line](const auto& set) { return set.first == line; });
        if (same != unused.end()) {
            text += same->second;
            unused.erase(same);
        } else {
            text += line.toLocal8Bit();
        }
        text += "\r\n";
    }
    return text;
}

void AlertEditor::SetCodes(const QString& codeText)
{
    m_codes = codeText;
    UpdateHint();
}

void AlertEditor::UpdateHint()
{
    QStringList hints = AlertHints(m_edit->toPlainText(), m_codes);
    constexpr int MostShown = 4;
    if (hints.size() > MostShown) {
        const auto more = hints.size() - MostShown;
        hints = hints.mid(0, MostShown) << QStringLiteral("……（另有 %1 处）").arg(more);
    }
    m_hint->setText(hints.join(QLatin1Char('\n')));
    m_hint->setVisible(!hints.isEmpty());
}

AlertViews::AlertViews(control::AlertWatcher& watcher, platform::DesktopNotifications& notices, SettingsDialog& settings,
                       TickerWindow& ticker, TrayIcon& tray, QObject* parent)
    : QObject(parent)
    , m_editor(new AlertEditor)
{
    settings.AddPage(m_editor, QStringLiteral("提醒"));
    m_editor->SetCodes(settings.CodeText());
    connect(&settings, &SettingsDialog::CodesEdited, m_editor, &AlertEditor::SetCodes);
    // Saved with OK and Apply, as the code list is, when the person changed it: an edit made to
    // the file meanwhile outside the program is not written over for nothing.
    connect(&settings, &SettingsDialog::SaveRequested, &watcher, [this, &watcher] {
        if (!m_editor->Edited())
            return;
        const QByteArray text = m_editor->Text();
        watcher.Save(text);
        if (watcher.Text() == text) // saved: what is shown is what the file holds now
            m_editor->SetText(text);
    });

    connect(&watcher, &control::AlertWatcher::Fired, this, [&notices, &ticker](const control::Alert& alert) {
        notices.Notify(alert.ruleKey, alert.summary, alert.body);
        ticker.MarkStock(alert.code);
    });
    connect(&notices, &platform::DesktopNotifications::Undelivered, &tray,
            [&tray](const QString&, const QString& summary, const QString& body) { tray.ShowMessage(summary, body); });
}

} // namespace varnex::ui
