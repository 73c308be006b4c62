// Every text a person can see, read in a real session under the locale the test runs in
// (VARNEX_EXPECTED says which language it is to be): the menu, the tooltips, each tab of the
// dialog, the hints, the question before dropping changes, a notice, and --help. In English no
// Chinese is left but the stocks' own names; in Chinese and under C the texts are today's.

#include "UiTestSupport.h"
#include "X11TestSupport.h"

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace varnex;
using namespace varnex::testing;

namespace {

// The one stock of the test, with its name as the service gives it (GBK).
const char* const StockName = "\xE6\xB5\xA6\xE5\x8F\x91\xE9\x93\xB6\xE8\xA1\x8C"; // in UTF-8
const char* const ReplyLine = "var quote_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0,10.00,10.00,10.52,1,1\";\n";

bool English()
{
    return qEnvironmentVariable("VARNEX_EXPECTED") == QLatin1String("en");
}

// The Chinese left in a text once the stock's name is taken out.
QString Han(QString text)
{
    text.remove(QString::fromUtf8(StockName));
    QString han;
    for (const char32_t c : text.toUcs4())
        if (QChar::script(c) == QChar::Script_Han)
            han += QString::fromUcs4(&c, 1);
    return han;
}

// "where: text" for every text seen.
struct Seen
{
    void Add(const QString& where, const QString& text)
    {
        if (!text.isEmpty())
            texts << where + QStringLiteral(": ") + text;
    }
    bool Has(const QString& where, const QString& text) const
    {
        return texts.contains(where + QStringLiteral(": ") + text);
    }
    QStringList texts;
};

void AddControls(Seen& seen, const QString& where, QWidget* page)
{
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            seen.Add(where, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            seen.Add(where, button->text());
        else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            seen.Add(where + QStringLiteral(" placeholder"), edit->placeholderText());
    }
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb")); }

    void everyTextIsInTheLocalesLanguage()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        dir.Write("alert.txt", "sh600000 >= 10.50\r\n");
        Shell shell(dir);
        // The first refresh gets a reply without the stock: the tooltips say why.
        shell.quotes.autoAnswer = false;
        shell.quotes.Answer("");
        QVERIFY(shell.Start());
        Seen seen;

        // A notice, as the alert fires.
        QList<control::Alert> fired;
        QObject::connect(&shell.program.alerts, &control::AlertWatcher::Fired,
                         [&fired](const control::Alert& alert) { fired << alert; });
        engine::PriceHistory history;
        shell.program.alerts.OnRefreshFinished(engine::ApplyQuoteReply(history, ReplyLine, '.', {"sh600000"}));
        QCOMPARE(fired.size(), 1);
        seen.Add(QStringLiteral("notice"), fired.front().summary);
        seen.Add(QStringLiteral("notice"), fired.front().body);

        for (QAction* action : shell.tray.Menu()->actions())
            seen.Add(QStringLiteral("menu"), action->text());
        seen.Add(QStringLiteral("tray"), TrayToolTip(shell));
        seen.Add(QStringLiteral("ticker"), shell.ticker.toolTip());

        shell.settings.ShowInFront();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.settings, ScreenWait));
        auto* tabs = shell.settings.findChild<QTabWidget*>(QStringLiteral("tabs"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            seen.Add(QStringLiteral("tab"), tabs->tabText(i));
            AddControls(seen, tabs->tabText(i), tabs->widget(i));
        }
        for (const char* button : {"closeButton", "applyButton", "okButton"})
            seen.Add(QStringLiteral("button"), shell.settings.findChild<QPushButton*>(QLatin1String(button))->text());

        // The hints of a line that does not read, on each tab that has them.
        for (const auto& [edit, hint, text] :
             {std::tuple {"codeEdit", "codeHint", "sh60000"},
              std::tuple {"alertEdit", "alertHint", "sh600000 >> 1\nsz000001 >= 1"},
              std::tuple {"holdingEdit", "holdingHint", "sh600000 x\nhk00700 100 1.5"}}) {
            shell.settings.findChild<QPlainTextEdit*>(QLatin1String(edit))->setPlainText(QString::fromLatin1(text));
            seen.Add(QStringLiteral("hint"), shell.settings.findChild<QLabel*>(QLatin1String(hint))->text());
        }

        // The question before an edit is dropped: read, then answered "back".
        QTimer::singleShot(100, [&seen] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    seen.Add(QStringLiteral("question"), box->text());
                    for (QAbstractButton* button : box->buttons())
                        seen.Add(QStringLiteral("question"), button->text());
                    box->findChild<QPushButton*>(QStringLiteral("backChoice"))->click();
                }
        });
        shell.settings.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();

        // --help from the program itself, in the same locale.
        QProcess help;
        help.start(QStringLiteral(VARNEX_APP_PATH), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(ScreenWait));
        seen.Add(QStringLiteral("help"), QString::fromUtf8(help.readAllStandardOutput()));

        const QString all = seen.texts.join(QLatin1Char('\n'));
        if (qEnvironmentVariableIsSet("VARNEX_SHOW_TEXTS"))
            qInfo().noquote() << all;
        QVERIFY2(fired.front().summary.contains(QString::fromUtf8(StockName)), qPrintable(fired.front().summary));
        if (English()) {
            QStringList chinese;
            for (const QString& text : seen.texts)
                if (!Han(text).isEmpty())
                    chinese << text;
            QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
            for (const char* text : {"Refresh prices", "Settings", "Show/Hide", "Quit"})
                QVERIFY2(seen.Has(QStringLiteral("menu"), QLatin1String(text)), qPrintable(all));
            for (const char* text : {"Codes", "Basic", "More", "Alerts", "Holdings", "About"})
                QVERIFY2(seen.Has(QStringLiteral("tab"), QLatin1String(text)), qPrintable(all));
            QVERIFY2(all.contains(QLatin1String(
                         "--refresh                          \"Refresh prices\": Asks the running ticker")),
                     qPrintable(all));
            QVERIFY2(seen.Has(QStringLiteral("question"), QStringLiteral("Don't save")), qPrintable(all));
        } else {
            // Today's words, as they were before there was any other language.
            for (const char* text : {"刷新价格", "设置", "显示/隐藏", "退出"})
                QVERIFY2(seen.Has(QStringLiteral("menu"), QString::fromUtf8(text)), qPrintable(all));
            for (const char* text : {"代码设置", "基本设置", "更多设置", "提醒", "持仓", "关于"})
                QVERIFY2(seen.Has(QStringLiteral("tab"), QString::fromUtf8(text)), qPrintable(all));
            for (const char* text : {"关闭", "应用", "确定"})
                QVERIFY2(seen.Has(QStringLiteral("button"), QString::fromUtf8(text)), qPrintable(all));
            for (const char* text : {"设置已修改，尚未保存。要保存吗？", "保存", "不保存", "返回"})
                QVERIFY2(seen.Has(QStringLiteral("question"), QString::fromUtf8(text)), qPrintable(all));
            QVERIFY2(seen.Has(QStringLiteral("更多设置"), QString::fromUtf8("登录时自动启动")), qPrintable(all));
            QVERIFY2(seen.Has(QStringLiteral("更多设置"), QString::fromUtf8("界面语言：")), qPrintable(all));
            QVERIFY2(seen.Has(QStringLiteral("更多设置"), QString::fromUtf8("跟随系统")), qPrintable(all));
            QVERIFY2(seen.Has(QStringLiteral("关于"), QString::fromUtf8("官方主页：")), qPrintable(all));
            QVERIFY2(
                seen.Has(QStringLiteral("hint"),
                         QString::fromUtf8("第 1 行 \"sh60000\" 不是可用的代码\n沪深京 sh、sz、bj 加 6 位数字；"
                                           "港股 hk 加 5 位数字或指数名（hkHSI）；美股 gb_ 加小写代码（gb_aapl）；"
                                           "场外基金 of 加 6 位数字（of110022）")),
                qPrintable(all));
            QVERIFY2(all.contains(QString::fromUtf8("hint: 第 1 行：")), qPrintable(all));
            QVERIFY2(all.contains(QString::fromUtf8("第 2 行：sz000001 不在代码列表中，不会提醒")), qPrintable(all));
            QVERIFY2(all.contains(QString::fromUtf8(
                         "--refresh                          \"刷新价格\": Asks the running ticker for new")),
                     qPrintable(all));
            // "更新于 …" or "尚未更新", with the reason the last refresh failed.
            QVERIFY2(TrayToolTip(shell).contains(QString::fromUtf8("更新")), qPrintable(TrayToolTip(shell)));
        }
    }
};

VARNEX_QTEST_MAIN(TestLanguages)
#include "TestLanguages.moc"
