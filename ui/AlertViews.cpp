#include "ui/AlertViews.h"

#include "ui/InterfaceLanguage.h"
#include "ui/SettingsDialog.h"
#include "ui/StatusText.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include "engine/AlertRules.h"
#include "engine/DataFiles.h"
#include "engine/Text.h"
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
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
    const QString where = QCoreApplication::translate("varnex::ui::AlertViews", "第 %1 行：").arg(line.number);
    switch (line.fault) {
    case AlertFault::Code:
        return where + QCoreApplication::translate("varnex::ui::AlertViews", "%1 不是可用的代码").arg(QuotedToken(line.token));
    case AlertFault::Operator:
        return where + (line.token.empty() ? QCoreApplication::translate("varnex::ui::AlertViews", "缺少 >= 或 <=")
                                           : QCoreApplication::translate("varnex::ui::AlertViews", "%1 不是 >= 或 <=").arg(QuotedToken(line.token)));
    case AlertFault::Value:
        return where + (line.token.empty() ? QCoreApplication::translate("varnex::ui::AlertViews", "缺少价格或涨跌幅")
                                           : QCoreApplication::translate("varnex::ui::AlertViews", "%1 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）").arg(QuotedToken(line.token)));
    case AlertFault::Extra:
        return where + QCoreApplication::translate("varnex::ui::AlertViews", "多余的 %1").arg(QuotedToken(line.token));
    case AlertFault::None:
        break;
    }
    return {};
}

} // namespace

QStringList AlertHints(const QString& rules, const QString& codes, int most)
{
    return LineFileHints(&engine::ReadAlertLines, rules, codes, most, QCoreApplication::translate("varnex::ui::AlertViews", "不会提醒"), &FaultText);
}

QString AlertBody(const control::Alert& alert)
{
    using Compared = engine::AlertFiring::Compared;
    switch (alert.compared) {
    case Compared::Nav: return QCoreApplication::translate("varnex::ui::AlertViews", "净值 ") + alert.body;
    case Compared::Estimate: return QCoreApplication::translate("varnex::ui::AlertViews", "估值 %1（盘中估算，不是净值）").arg(alert.body);
    case Compared::Price: break;
    }
    return alert.body;
}

AlertEditor::AlertEditor(QWidget* parent)
    : LineFileEditor(QStringLiteral("alerts"),
                     QT_TRANSLATE_NOOP("varnex::ui::LineFileEditor",
                                       "一行一条提醒：代码 >= 或 <= 价格或涨跌幅\n如：\nsh600000 >= 10.50\nsz000001 <= -3%"),
                     &AlertHints, parent)
{
}

AlertViews::AlertViews(control::AlertWatcher& watcher, platform::DesktopNotifications& notices, SettingsDialog& settings,
                       TickerWindow& ticker, TrayIcon& tray, QObject* parent)
    : QObject(parent)
{
    AddLineFilePage(settings, QT_TRANSLATE_NOOP("varnex::ui::SettingsDialog", "提醒"), new AlertEditor, watcher.File());

    connect(&watcher, &control::AlertWatcher::Fired, this, [&notices, &ticker](const control::Alert& alert) {
        // The English interface names a stock in English where its line does.
        const bool english = WordsInEnglish() && !alert.englishSummary.isEmpty();
        notices.Notify(alert.ruleKey, english ? alert.englishSummary : alert.summary, AlertBody(alert));
        ticker.MarkStock(alert.code);
    });
    connect(&notices, &platform::DesktopNotifications::Undelivered, &tray,
            [&tray](const QString&, const QString& summary, const QString& body) { tray.ShowMessage(summary, body); });
}

} // namespace varnex::ui
