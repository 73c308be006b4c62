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

QString FaultText(const engine::AlertLine& line)
{
    using engine::AlertFault;
    const QString where = QStringLiteral("第 %1 行：").arg(line.number);
    switch (line.fault) {
    case AlertFault::Code:
        return where + QStringLiteral("%1 不是可用的代码").arg(QuotedToken(line.token));
    case AlertFault::Operator:
        return where + (line.token.empty() ? QStringLiteral("缺少 >= 或 <=")
                                           : QStringLiteral("%1 不是 >= 或 <=").arg(QuotedToken(line.token)));
    case AlertFault::Value:
        return where + (line.token.empty() ? QStringLiteral("缺少价格或涨跌幅")
                                           : QStringLiteral("%1 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）").arg(QuotedToken(line.token)));
    case AlertFault::Extra:
        return where + QStringLiteral("多余的 %1").arg(QuotedToken(line.token));
    case AlertFault::None:
        break;
    }
    return {};
}

} // namespace

QStringList AlertHints(const QString& rules, const QString& codes, int most)
{
    QSet<QString> listed;
    for (const QString& code : codes.split(QLatin1Char('\n')))
        listed.insert(code.trimmed().toLower());
    const QByteArray bytes = rules.toLocal8Bit();
    HintList hints(most);
    for (const auto& line : engine::ReadAlertLines(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        hints.AddLineHint(line.fault != engine::AlertFault::None,
                          line.rule && !listed.contains(QString::fromStdString(line.rule->code)), [&] { return FaultText(line); },
                          [&] {
                              return QStringLiteral("第 %1 行：%2 不在代码列表中，不会提醒")
                                  .arg(line.number)
                                  .arg(QString::fromStdString(line.rule->code));
                          });
    }
    return hints.Lines();
}

AlertEditor::AlertEditor(QWidget* parent)
    : LineFileEditor(QStringLiteral("alerts"),
                     QStringLiteral("一行一条提醒：代码 >= 或 <= 价格或涨跌幅\n如：\nsh600000 >= 10.50\nsz000001 <= -3%"),
                     &AlertHints, parent)
{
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
