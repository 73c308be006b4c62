// The settings dialog, connected to the controller as the program does it.

#include "UiTestSupport.h"

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "ui/HoldingViews.h"
#include "ui/SettingsPage.h"
#include "ui/TickerLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QtTest>

#include <filesystem>
#include <map>

using namespace varnex;
using varnex::testing::DrawsRows;
using varnex::testing::LabelOf;
using varnex::testing::ReportCatcher;
using varnex::testing::Shell;
using varnex::testing::TempDir;
using varnex::testing::TrayToolTip;

namespace {

// Drives the settings dialog through its controls and checks what reaches the disk, the controller
// and the ticker. The usual path is that a TempDir gets its files, a Shell is built on it,
// controls found by object name are changed, a button is clicked and the files are read back. What
// the program should find at its start has to be written before the Shell is built. Helpers sum up
// the choices, count alerts and answer the question about unsaved changes; ScriptedPage takes a
// real page's place where the dialog's own handling of saves is tested.
template <typename T>
T* Control(const Shell& shell, const char* name)
{
    T* control = shell.settings.findChild<T*>(QLatin1String(name));
    // A wrong name or type ends the run here with the name in the message, so callers use the
    // pointer without checking it.
    if (!control)
        qFatal("no control named %s", name);
    return control;
}

// How many of the program's alert rules fire on a refresh of these codes at these prices, each
// against a close of 10.00.
int Fired(Shell& shell, const std::vector<std::pair<std::string, std::string>>& prices)
{
    std::string body;
    std::vector<std::string> codes;
    for (const auto& [code, price] : prices) {
        // Each price becomes one line of a reply body, and its code goes into the list of
        // requested codes that ApplyQuoteReply is given beside the body.
        body += "var quote_" + code + "=\"N,10.00,10.00," + price + ",1,1\";\n";
        codes.push_back(code);
    }
    engine::PriceHistory history;
    int fired = 0;
    // The lambda holds the local counter by reference, so the connection has to be cut before the
    // function returns. Left in place, a later alert would write to a variable that is gone, and a
    // second call would count twice.
    const auto counting = QObject::connect(&shell.program.alerts, &control::AlertWatcher::Fired, [&fired] { ++fired; });
    // The watcher gets a made-up outcome directly: no request goes out, and the quotes the ticker
    // shows stay out of it.
    shell.program.alerts.OnRefreshFinished(engine::ApplyQuoteReply(history, body, '.', codes));
    QObject::disconnect(counting);
    return fired;
}

QPlainTextEdit* CodeEdit(const Shell& shell)
{
    return Control<QPlainTextEdit>(shell, "codeEdit");
}

QRadioButton* Radio(const Shell& shell, const char* name)
{
    return Control<QRadioButton>(shell, name);
}

// The choices as "<on top> <8s|30s|-> <30p|50p|80p|->".
QString Choices(const Shell& shell)
{
    QString text = Control<QCheckBox>(shell, "stayOnTopBox")->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A dash stands for a group with no button checked, so a lost choice shows in the comparison
    // instead of passing for one of the values.
    text += Radio(shell, "every8sButton")->isChecked()    ? QStringLiteral(" 8s")
            : Radio(shell, "every30sButton")->isChecked() ? QStringLiteral(" 30s")
                                                          : QStringLiteral(" -");
    text += Radio(shell, "smallTextButton")->isChecked()    ? QStringLiteral(" 30p")
            : Radio(shell, "normalTextButton")->isChecked() ? QStringLiteral(" 50p")
            : Radio(shell, "largeTextButton")->isChecked()  ? QStringLiteral(" 80p")
                                                            : QStringLiteral(" -");
    return text;
}

void Click(const Shell& shell, const char* button)
{
    // The events go to the button itself, which works whether or not the dialog is on the screen;
    // several tests click Apply without ever showing it.
    QTest::mouseClick(Control<QPushButton>(shell, button), Qt::LeftButton);
}

// The next question about unsaved changes is answered with this choice once it shows.
void AnswerUnsavedChanges(const char* choice, int triesLeft = 100)
{
    // This has to be called before the click that brings up the question, because that click
    // returns only after an answer. The timer looks for the box every 20 ms and sets itself again,
    // 101 looks in all or about two seconds. The choice is kept as a bare pointer, so it has to be
    // a string literal or something else that outlives the timers.
    QTimer::singleShot(20, [choice, triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("unsavedChangesBox") && widget->isVisible())
                if (auto* button = widget->findChild<QPushButton*>(QLatin1String(choice))) {
                    // Returning after the click ends the chain of timers, so one call answers one
                    // question.
                    button->click();
                    return;
                }
        if (triesLeft > 0)
            AnswerUnsavedChanges(choice, triesLeft - 1);
    });
}

// A page whose saves come to what the test says.
class ScriptedPage : public ui::SettingsPage
{
public:
    explicit ScriptedPage(const QString& name) { setObjectName(name); }
    // Filling clears the mark of an edit. A test therefore sets edited after it has opened the
    // dialog, or the opening would wipe it out.
    void Fill() override { edited = false; }
    bool Edited() const override { return edited; }
    control::SaveOutcome Save() override
    {
        // Counted ahead of the outcome, so a save that fails still shows that the page was asked.
        ++saves;
        // A failure keeps the page edited, as a real page must keep the person's text. Both
        // "saved" and "nothing to save" clear it.
        if (!outcome.IsFailed())
            edited = false;
        return outcome;
    }

    control::SaveOutcome outcome;
    bool edited = false;
    int saves = 0;
};

// Turns a cell of the test table into an outcome. Two words have a fixed meaning, and other text
// becomes the reason of a failure: "disk full" gives Failed("disk full").
control::SaveOutcome OutcomeNamed(const QString& name)
{
    if (name == QLatin1String("saved"))
        return control::SaveOutcome::Saved();
    if (name == QLatin1String("nothing"))
        return control::SaveOutcome::NothingToSave();
    return control::SaveOutcome::Failed(name);
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's browser while a test runs.
    void OpenedUrl(const QUrl& url) { m_opened << url.toString(); }

private:
    // Filled by OpenedUrl and compared as a whole list, so opening the page twice would fail the
    // test as surely as not opening it.
    QStringList m_opened;

private slots:
    void designValues()
    {
        // The folder is declared ahead of the Shell here and in the tests below. Locals are
        // destroyed in reverse order, so the Shell is gone before the folder it works in.
        TempDir dir;
        Shell shell(dir);
        const ui::SettingsDialog& dialog = shell.settings;
        // Building the Shell creates and fills the dialog without showing it, which is why its
        // controls can be checked here straight away.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Varnex"));
        QCOMPARE(dialog.size(), QSize(472, 243));
        auto* tabs = Control<QTabWidget>(shell, "tabs");
        QCOMPARE(tabs->count(), 6);
        QCOMPARE(tabs->tabText(0), QStringLiteral("代码设置"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("基本设置"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("更多设置"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("提醒"));
        QCOMPARE(tabs->tabText(4), QStringLiteral("持仓"));
        QCOMPARE(tabs->tabText(5), QStringLiteral("关于"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(Control<QPushButton>(shell, "closeButton")->text(), QStringLiteral("关闭"));
        QCOMPARE(Control<QPushButton>(shell, "applyButton")->text(), QStringLiteral("应用"));
        QCOMPARE(Control<QPushButton>(shell, "okButton")->text(), QStringLiteral("确定"));
        QCOMPARE(Control<QPushButton>(shell, "okButton")->geometry(), QRect(393, 6, 75, 25));
        auto* link = Control<QLabel>(shell, "homePageLink");
        QCOMPARE(link->text(), QStringLiteral("http://varnex.example/"));
        QVERIFY(link->font().underline());
        QCOMPARE(Control<QLabel>(shell, "logo")->pixmap().size(), QSize(64, 64));
        QCOMPARE(CodeEdit(shell)->toPlainText(), QStringLiteral("sh000001\nsz399001"));
        QCOMPARE(Choices(shell), QStringLiteral("0 30s 50p"));
        // The default codes and choices are already on show at this point, yet reading them must
        // not write them: neither file may appear until something is saved.
        QVERIFY(!dir.Exists("code.txt"));
        QVERIFY(!dir.Exists("setting.txt"));
        // For the README: VARNEX_SCREENSHOTS=folder keeps a picture of each tab.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty()) {
            const char* names[] = {"codes", "basic", "more", "alerts", "holdings", "about"};
            // The names are picked by tab index, so the counts are compared first; one tab more
            // than there are names would read past the end of the array.
            QCOMPARE(tabs->count(), int(std::size(names)));
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QVERIFY(shell.settings.grab().save(folder + QStringLiteral("/settings-%1.png").arg(QLatin1String(names[i]))));
            }
            tabs->setCurrentIndex(0);
        }
    }

    // The "提醒" tab: saved with OK as the code list is, its hint saying which token is wrong and
    // which rule's stock is not in the code list; saving is never blocked.
    void alertRulesAreEditedAndSaved()
    {
        TempDir dir;
        dir.Write("alert.txt", "# sell\r\nsh000001 >= 3400\r\n");
        Shell shell(dir);
        shell.settings.ShowInFront();
        auto* edit = Control<QPlainTextEdit>(shell, "alertEdit");
        auto* hint = Control<QLabel>(shell, "alertHint");
        // CR LF in the file becomes a plain break in the editor, and the break at the end of the
        // file does not show as an empty last line.
        QCOMPARE(edit->toPlainText(), QStringLiteral("# sell\nsh000001 >= 3400"));
        // isHidden() asks about the label's own state. isVisible() would be false here in any
        // case, because another tab is in front, and so would prove nothing.
        QVERIFY(hint->isHidden());
        // Of the five lines only the first is without a hint. That makes four hints, just as many
        // as are written out, so no closing count appears yet.
        edit->setPlainText(QStringLiteral("sh000001 >= 3400\nsh60000 >= 1\nsz399001 => 1\nsz399001 <= 3%\nsh600000 >= 10.50"));
        QCOMPARE(hint->text(), QStringLiteral("第 2 行：\"sh60000\" 不是可用的代码\n"
                                              "第 3 行：\"=>\" 不是 >= 或 <=\n"
                                              "第 4 行：\"3%\" 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）\n"
                                              "第 5 行：sh600000 不在代码列表中，不会提醒"));
        // At most four faulty lines in full, then how many more: here exactly one.
        edit->setPlainText(QStringLiteral("sh60000 >= 1\nsh60001 >= 1\nsh60002 >= 1\nsh60003 >= 1\nsh60004 >= 1"));
        QCOMPARE(hint->text(), QStringLiteral("第 1 行：\"sh60000\" 不是可用的代码\n第 2 行：\"sh60001\" 不是可用的代码\n"
                                              "第 3 行：\"sh60002\" 不是可用的代码\n第 4 行：\"sh60003\" 不是可用的代码\n"
                                              "……（另有 1 处）"));
        // A long faulty token is cut short: the dialog keeps its width.
        const int width = shell.settings.width();
        // A single token of 202 characters with no blank to break at, which could push the dialog
        // wider if it were shown whole. The width taken just before is the measure.
        edit->setPlainText(QStringLiteral("sh000001 >= ") + QString(201, QLatin1Char('9')) + QStringLiteral("x"));
        QCOMPARE(hint->text(), QStringLiteral("第 1 行：\"99999999999999999999999…\" 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）"));
        QCOMPARE(shell.settings.width(), width);
        // The earlier five lines are put back, so that the rule for sh600000 is the fifth again
        // and the next check looks at the right hint.
        edit->setPlainText(QStringLiteral("sh000001 >= 3400\nsh60000 >= 1\nsz399001 => 1\nsz399001 <= 3%\nsh600000 >= 10.50"));
        // The code list as edited, not as saved.
        CodeEdit(shell)->setPlainText(QStringLiteral("sh000001\nsz399001\nSH600000"));
        // The alert hint has to follow the editor of another tab, before anything is saved.
        // SH600000 in capitals counts as listed for the rule written in small letters.
        QVERIFY(!hint->text().contains(QStringLiteral("第 5 行")));
        Click(shell, "okButton");
        QVERIFY(!shell.settings.isVisible());
        // Every line is saved as typed, the three faulty ones included, with CR LF breaks and one
        // after the last line.
        QCOMPARE(QByteArray::fromStdString(dir.Read("alert.txt")),
                 QByteArray("sh000001 >= 3400\r\nsh60000 >= 1\r\nsz399001 => 1\r\nsz399001 <= 3%\r\nsh600000 >= 10.50\r\n"));
        const std::vector<std::pair<std::string, std::string>> pastEveryRule{
            {"sh000001", "3500.00"}, {"sz399001", "10.20"}, {"sh600000", "11.00"}};
        // sh000001 at 3500.00 passes 3400 and sh600000 at 11.00 passes 10.50. Both rules for
        // sz399001 are faulty and take no part, so the count is 2.
        QCOMPARE(Fired(shell, pastEveryRule), 2);
        edit->clear();
        Click(shell, "applyButton");
        // Clearing the tab leaves no bytes in the file, and it has to take the rules out of force
        // as well: the same prices then fire nothing.
        QCOMPARE(QByteArray::fromStdString(dir.Read("alert.txt")), QByteArray());
        QCOMPARE(Fired(shell, pastEveryRule), 0);
    }

    // The "持仓" tab, saved with OK as the alerts are; what the lots made shows in the held line's
    // tooltip, in the tray's tooltip per currency, and (with "显示当日盈亏") as one more ticker line
    // coloured by its sign. A failed refresh keeps the figures, saying of when they are.
    void holdingsAreEditedSavedAndReckoned()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\r\nhk00700");
        dir.Write("holding.txt", "# long\r\nsh600000 1000 10.00\r\n");
        // The ninth line is what turns on the ticker line for the day's profit or loss. The test
        // switches it off again at its end.
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n");
        Shell shell(dir);
        // Automatic replies are off so that the figures below rest on exactly the quotes given
        // here.
        shell.quotes.autoAnswer = false;
        // 1000 shares bought at 10.00 stand at 10.50 against a close of 10.20. The day makes 1000
        // × 0.30 = 300.00, the whole 1000 × 0.50 = 500.00 and the value 10500.00. hk00700 is
        // quoted but not yet held, so it adds nothing.
        shell.quotes.Answer("var hq_str_sh600000=\"N,1,10.20,10.50,1,1\";\nvar hq_str_hk00700=\"TENCENT,T,1,400.000,1,1,402.400\";\n");
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        // The title is taken from the tooltip as it is, so the comparisons below fix only what has
        // to stand under it.
        const QString title = TrayToolTip(shell).section(QLatin1Char('\n'), 0, 0);
        // Under the title, the digits' state, then the sums.
        QVERIFY(shell.ticker.toolTip().startsWith(QStringLiteral("更新于 ")));
        QCOMPARE(TrayToolTip(shell), title + QLatin1Char('\n') + shell.ticker.toolTip() + QStringLiteral("\n当日盈亏 +300.00 CNY\n总盈亏 +500.00 CNY"));
        const auto* held = shell.program.holdings.Find("sh600000");
        // Find() gives a pointer, and it is checked before the text is built from what it points
        // to.
        QVERIFY(held);
        QCOMPARE(ui::HoldingText(*held), QStringLiteral("持仓 1000 股，成本 10.0000\n市值 10500.00 CNY\n"
                                                       "当日盈亏 +300.00（+2.94%）\n总盈亏 +500.00（+5.00%）"));
        QVERIFY(DrawsRows(shell.ticker, QStringLiteral("当日盈亏 +300.00 CNY")));

        auto* edit = Control<QPlainTextEdit>(shell, "holdingEdit");
        auto* hint = Control<QLabel>(shell, "holdingHint");
        QCOMPARE(edit->toPlainText(), QStringLiteral("# long\nsh600000 1000 10.00"));
        QVERIFY(hint->isHidden());
        // The new lot of 200 hk00700 stands at 402.400 against a close of 400.000 and a cost of
        // 390.5, so the day makes 480.00 and the whole 2380.00, in HKD. The last two lines show
        // the two kinds of hint; neither may change the sums.
        edit->setPlainText(QStringLiteral("sh600000 1000 10.00\nhk00700 200 390.5\nsh600000 0 1\nsz000001 100 10"));
        QCOMPARE(hint->text(), QStringLiteral("第 3 行：\"0\" 不是大于零、至多 10 位的整数股数\n第 4 行：sz000001 不在代码列表中，没有行情可算"));
        Click(shell, "okButton");
        QCOMPARE(QByteArray::fromStdString(dir.Read("holding.txt")),
                 QByteArray("sh600000 1000 10.00\r\nhk00700 200 390.5\r\nsh600000 0 1\r\nsz000001 100 10\r\n"));
        // Reckoned at once against the lines shown; no sum across currencies.
        QCOMPARE(TrayToolTip(shell), title + QLatin1Char('\n') + shell.ticker.toolTip()
                                           + QStringLiteral("\n当日盈亏 +300.00 CNY，+480.00 HKD\n总盈亏 +500.00 CNY，+2380.00 HKD"));

        // A reply that holds none of the requested quotes counts as a failed refresh. The lines
        // and the figures stay as they were, and the texts below gain the note that they rest on
        // earlier quotes.
        shell.quotes.Answer("garbage\n");
        shell.controller->RefreshNow();
        QVERIFY(shell.Settle());
        QCOMPARE(ui::HoldingText(*shell.program.holdings.Find("hk00700")),
                 QStringLiteral("持仓 200 股，成本 390.5000\n市值 80480.00 HKD\n当日盈亏 +480.00（+0.60%）\n"
                                "总盈亏 +2380.00（+3.05%）\n（按此前的行情计算）"));
        // The tray and the P/L line say why and that the sums are not current.
        QVERIFY(shell.ticker.toolTip().contains(QStringLiteral("行情服务器的回复中没有所请求的行情")));
        QCOMPARE(TrayToolTip(shell), title + QLatin1Char('\n') + shell.ticker.toolTip()
                                           + QStringLiteral("\n当日盈亏 +300.00 CNY，+480.00 HKD（按此前的行情计算）"
                                                            "\n总盈亏 +500.00 CNY，+2380.00 HKD（按此前的行情计算）"));
        QVERIFY(DrawsRows(shell.ticker, QStringLiteral("当日盈亏 +300.00 CNY，+480.00 HKD（按此前的行情计算）")));
        // A failed refresh concerns the figures alone; the saved lots have to be as they were.
        QCOMPARE(dir.Read("holding.txt"), std::string("sh600000 1000 10.00\r\nhk00700 200 390.5\r\nsh600000 0 1\r\nsz000001 100 10\r\n"));

        // The line goes with the option.
        Control<QCheckBox>(shell, "showDayProfitBox")->setChecked(false);
        Click(shell, "applyButton");
        // The same check as before, now without the extra row: only the rows of the quotes may be
        // left.
        QVERIFY(DrawsRows(shell.ticker));
    }

    // OK and Apply for another reason leave "alert.txt" alone, an edit made to it meanwhile
    // included; an edit of the tab keeps every line it did not touch byte for byte.
    void alertFileIsWrittenOnlyWhenTheTabChanged()
    {
        TempDir dir;
        const std::string gbkComment = "# \xC2\xF2\xB5\xE3"; // "卖点" in GBK, no text in a UTF-8 locale
        // The file is given LF breaks on purpose. They stay as long as the tab has nothing to
        // save, and a save from the tab turns them into CR LF, so the comparisons show whether the
        // file was rewritten.
        dir.Write("alert.txt", gbkComment + "\nsh000001 >= 3400\n");
        Shell shell(dir);
        CodeEdit(shell)->setPlainText(QStringLiteral("sh000001\nsz399001"));
        Click(shell, "applyButton");
        QCOMPARE(dir.Read("alert.txt"), gbkComment + "\nsh000001 >= 3400\n");
        dir.Write("alert.txt", "sz399001 <= -3%\n"); // a text editor, meanwhile
        // The tab still holds its older text and has not been edited. Writing that text here would
        // undo the outside change.
        Click(shell, "applyButton");
        QCOMPARE(dir.Read("alert.txt"), std::string("sz399001 <= -3%\n"));

        auto* edit = Control<QPlainTextEdit>(shell, "alertEdit");
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(QStringLiteral("\nsz399001 >= 11000"));
        Click(shell, "applyButton");
        // Once the tab is edited, its own text wins over the outside change: the comment and the
        // first rule come back and the new rule follows them. The comment has to keep its bytes
        // although the editor cannot show them as text.
        QCOMPARE(dir.Read("alert.txt"), gbkComment + "\r\nsh000001 >= 3400\r\nsz399001 >= 11000\r\n");
        // 3500.00 is past 3400 and 11500.00 is past 11000, so the rule that was there before and
        // the one just typed both fire.
        QCOMPARE(Fired(shell, {{"sh000001", "3500.00"}, {"sz399001", "11500.00"}}), 2);
        dir.Write("alert.txt", "# later\n");
        Click(shell, "applyButton"); // saved already: nothing new to write
        QCOMPARE(dir.Read("alert.txt"), std::string("# later\n"));
    }

    void homePageLinkOpensTheBrowser()
    {
        TempDir dir;
        Shell shell(dir);
        // QDesktopServices looks the slot up by its name, so OpenedUrl has to remain a slot under
        // exactly this name. The handler covers the http scheme, the one the link uses.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "OpenedUrl");
        shell.tray.Menu()->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
        QVERIFY(shell.settings.isVisible());
        Control<QTabWidget>(shell, "tabs")->setCurrentIndex(3);
        QTest::mouseClick(Control<QLabel>(shell, "homePageLink"), Qt::LeftButton);
        // The handler goes before the comparison. QCOMPARE leaves the function when it fails, and
        // a handler still set would catch links opened by later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("http://varnex.example/")});
    }

    void readMapping_data()
    {
        QTest::addColumn<QByteArray>("settingFile");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("report");
        QTest::newRow("all set") << QByteArray("1\r\n8\r\n80\r\n") << QStringLiteral("1 8s 80p") << QString();
        // 30 is an interval in the second line and a text size in the third. Each value is read by
        // its place, so the same number gives "30s" and "30p".
        QTest::newRow("30 twice") << QByteArray("0\r\n30\r\n30\r\n") << QStringLiteral("0 30s 30p") << QString();
        // None of the three values is known, and each falls back by itself to the design value
        // without a report.
        QTest::newRow("unknown values keep design") << QByteArray("yes\r\n15\r\n81\r\n") << QStringLiteral("0 30s 50p") << QString();
        QTest::newRow("lf only") << QByteArray("1\n8\n30") << QStringLiteral("1 8s 30p") << QString();
        // The third line is missing and is reported by its index counted from zero, hence 2. The
        // two lines that are there still count, and the size keeps its design value. Lines after
        // the third may be missing without a report, as the rows above show.
        QTest::newRow("short") << QByteArray("1\r\n8\r\n") << QStringLiteral("1 8s 50p") << QStringLiteral("List index out of bounds (2)");
    }

    void readMapping()
    {
        QFETCH(QByteArray, settingFile);
        QFETCH(QString, choices);
        QFETCH(QString, report);
        TempDir dir;
        dir.Write("setting.txt", settingFile.toStdString());
        dir.Write("code.txt", "sh600000\nsz000001\r\n");
        // The catcher has to exist before the Shell, because the settings are read, and a short
        // file reported, while the Shell is being built.
        ReportCatcher catcher;
        Shell shell(dir);
        QCOMPARE(Choices(shell), choices);
        QCOMPARE(catcher.reports, report.isEmpty() ? QStringList() : QStringList{report});
        // The code file mixes LF and CR LF. Both are one break to the editor, and the last one
        // adds no empty line.
        QCOMPARE(CodeEdit(shell)->toPlainText(), QStringLiteral("sh600000\nsz000001"));
    }

    void writeMapping_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QByteArray>("written");
        // Nothing changed: the file stays as it is.
        QTest::newRow("design") << false << "every30sButton" << "normalTextButton" << QByteArray("0\r\n30\r\n50\r\n");
        // Once a choice differs, the file is written with all twelve lines: the three that were
        // there and nine more at their default, 0.
        QTest::newRow("top, 8 s, small") << true << "every8sButton" << "smallTextButton" << QByteArray("1\r\n8\r\n30\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("large") << false << "every30sButton" << "largeTextButton" << QByteArray("0\r\n30\r\n80\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    }

    void writeMapping()
    {
        QFETCH(bool, onTop);
        QFETCH(QString, refresh);
        QFETCH(QString, size);
        QFETCH(QByteArray, written);
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n"); // the later lines missing: their defaults
        Shell shell(dir);
        Control<QCheckBox>(shell, "stayOnTopBox")->setChecked(onTop);
        // Checking one radio button clears the others of its group. Checking the one already
        // chosen changes nothing, which is how the "design" row stays without an edit.
        Radio(shell, refresh.toLatin1().constData())->setChecked(true);
        Radio(shell, size.toLatin1().constData())->setChecked(true);
        Click(shell, "applyButton");
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), written);
        QVERIFY(!dir.Exists("code.txt")); // the list was not changed: nothing written for it
    }

    void codeListIsTrimmedOrDefaulted_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("shownAfter");
        // An empty list is replaced with the two default codes. These end in a line break, so the
        // editor shows an empty last line afterwards, unlike a list typed by a person.
        QTest::newRow("empty") << QString() << QByteArray("sh000001\r\nsz399001\r\n") << QStringLiteral("sh000001\nsz399001\n");
        QTest::newRow("blanks only") << QStringLiteral(" \n\t\n ") << QByteArray("sh000001\r\nsz399001\r\n") << QStringLiteral("sh000001\nsz399001\n");
        // Empty lines at the start and blanks at the end are cut, while the empty line between the
        // two codes stays. No break is added after the last code.
        QTest::newRow("leading empty lines, trailing blanks") << QStringLiteral("\n\nsh600000\n\nsz000001  \n ")
                                                             << QByteArray("sh600000\r\n\r\nsz000001")
                                                             << QStringLiteral("sh600000\n\nsz000001");
        QTest::newRow("as is") << QStringLiteral("sh601299") << QByteArray("sh601299") << QStringLiteral("sh601299");
    }

    void codeListIsTrimmedOrDefaulted()
    {
        QFETCH(QString, edited);
        QFETCH(QByteArray, written);
        QFETCH(QString, shownAfter);
        TempDir dir;
        Shell shell(dir);
        CodeEdit(shell)->setPlainText(edited);
        Click(shell, "applyButton");
        QCOMPARE(QByteArray::fromStdString(dir.Read("code.txt")), written);
        // The editor takes over what was saved, so it agrees with the file after Apply and the
        // trimming does not look like a new edit.
        QCOMPARE(CodeEdit(shell)->toPlainText(), shownAfter);
    }

    void okAndApplyChangeTheRunningTicker()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        // The start has already made requests, so the counts further down are taken from this
        // number on.
        const size_t requestsBefore = shell.quotes.Requests();
        shell.settings.ShowInFront();

        CodeEdit(shell)->setPlainText(QStringLiteral("sh600000\nsh601299\nsz002315"));
        Radio(shell, "every8sButton")->setChecked(true);
        Radio(shell, "largeTextButton")->setChecked(true);
        Control<QCheckBox>(shell, "stayOnTopBox")->setChecked(true);
        Click(shell, "applyButton");
        QVERIFY(shell.settings.isVisible());
        QVERIFY(shell.ticker.IsStayOnTop());
        // The interval is in force as soon as the click returns; the check stands before Settle()
        // and so does not depend on the refresh that follows.
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), 8000);
        QVERIFY(shell.Settle());
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 14);
        // Each of the three codes takes twice the point size, and 10 is added once: 3 × 14 × 2 +
        // 10 = 94 pixels. This is measured after Settle(), when the new codes have their lines.
        QCOMPARE(shell.ticker.height(), 3 * 14 * 2 + 10);
        // Four changes applied together have to lead to one request, not to one for each change.
        QCOMPARE(shell.quotes.Requests(), requestsBefore + 1);
        QCOMPARE(shell.quotes.Urls().back(), std::string("http://quotes.test/list=sh600000,sh601299,sz002315"));

        Control<QCheckBox>(shell, "stayOnTopBox")->setChecked(false);
        Radio(shell, "smallTextButton")->setChecked(true);
        Click(shell, "okButton");
        QVERIFY(!shell.settings.isVisible());
        QVERIFY(!shell.ticker.IsStayOnTop());
        QVERIFY(shell.Settle());
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 8);
        // OK leads to one more request, as Apply did, and it closes the dialog as well.
        QCOMPARE(shell.quotes.Requests(), requestsBefore + 2);
        // The second line still says 8: the interval chosen with Apply earlier is kept when OK
        // saves a change of the other choices.
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("0\r\n8\r\n30\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    }

    // The language chosen takes effect at Apply, in the open dialog, the menu and the tooltips,
    // and the Chinese comes back as it was.
    void theLanguageChosenAppliesAtOnce()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        Shell shell(dir);
        QVERIFY(shell.Start());
        shell.settings.ShowInFront();
        auto* tabs = Control<QTabWidget>(shell, "tabs");
        // Joins the captions of the tabs, the tray menu and five buttons into one string, so that
        // a single comparison finds a caption the switch has missed.
        const auto texts = [&shell, tabs] {
            QStringList seen;
            for (int i = 0; i < tabs->count(); ++i)
                seen << tabs->tabText(i);
            for (QAction* action : shell.tray.Menu()->actions())
                seen << action->text();
            for (const char* name : {"okButton", "startAtLoginBox", "englishButton", "chineseButton", "redUpButton"})
                seen << Control<QAbstractButton>(shell, name)->text();
            return seen.join(QLatin1Char('|'));
        };
        // What the tray and the digits say, under the program's title.
        const auto toolTips = [&shell] { return TrayToolTip(shell).section(QLatin1Char('\n'), 1) + QLatin1Char('|') + shell.ticker.toolTip(); };
        // One Han character is enough to count, so a text that is only partly translated fails
        // too.
        const auto hasHan = [](const QString& text) {
            return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
        };
        QVERIFY2(hasHan(toolTips()), qPrintable(toolTips()));
        const QString chinese = texts();
        QCOMPARE(chinese, QStringLiteral("代码设置|基本设置|更多设置|提醒|持仓|关于|刷新价格|设置|显示/隐藏|退出|确定|登录时自动启动|English|中文|红涨绿跌"));

        Radio(shell, "englishButton")->setChecked(true);
        Click(shell, "applyButton");
        // The windows learn of the new language through events. The comparison is therefore
        // repeated while events are handled, rather than made once right after the click.
        QTRY_COMPARE(texts(), QStringLiteral("Codes|Basic|More|Alerts|Holdings|About|Refresh prices|Settings|Show/Hide|Quit|OK|Start at login|English|Chinese|Red up"));
        QVERIFY2(!hasHan(texts()), qPrintable(texts()));
        // The joined tooltips contain the bar between them even if both are empty. More than one
        // character proves that there is some text, without which the check for Han would mean
        // nothing.
        QVERIFY2(toolTips().size() > 1 && !hasHan(toolTips()), qPrintable(toolTips()));
        QVERIFY(shell.settings.isVisible());
        // Splitting at LF leaves the CR on each part, and index 11 is the twelfth line, where 2
        // stands for English.
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")).split('\n').value(11), QByteArray("2\r"));
        // For the README: VARNEX_SCREENSHOTS=folder keeps a picture of the "More" tab in English.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty()) {
            tabs->setCurrentIndex(2);
            QVERIFY(shell.settings.grab().save(folder + QStringLiteral("/settings-more-en.png")));
            tabs->setCurrentIndex(0);
        }

        // The way back goes through the choice that follows the system, not through the button for
        // Chinese, so it also covers a setting that leads to the language indirectly.
        Radio(shell, "followSystemLanguageButton")->setChecked(true); // the tests' locale is C
        Click(shell, "okButton");
        QTRY_COMPARE(texts(), chinese);
        QVERIFY2(hasHan(toolTips()), qPrintable(toolTips()));
    }

    void startAtLoginTakesEffectOnApply()
    {
        TempDir dir;
        Shell shell(dir);
        auto* box = Control<QCheckBox>(shell, "startAtLoginBox");
        QCOMPARE(box->text(), QStringLiteral("登录时自动启动"));
        QCOMPARE(Control<QTabWidget>(shell, "tabs")->tabText(2), QStringLiteral("更多设置"));
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        QVERIFY(!shell.config.Exists("autostart/test.Lumeo.desktop")); // not before Apply
        Click(shell, "applyButton");
        QVERIFY(shell.config.Exists("autostart/test.Lumeo.desktop"));
        const std::string entry = shell.config.Read("autostart/test.Lumeo.desktop");
        const QString program = QCoreApplication::applicationFilePath();
        // The entry has to start the running program by its full path. The breaks in the search
        // text tie the match to a whole line, so a path with something after it would not pass.
        QVERIFY2(entry.find("\nExec=" + program.toStdString() + "\n") != std::string::npos, entry.c_str());
        box->setChecked(false);
        Click(shell, "okButton");
        QVERIFY(!shell.config.Exists("autostart/test.Lumeo.desktop"));
        // A later dialog shows what is on the disk.
        shell.config.Write("autostart/test.Lumeo.desktop", "[Desktop Entry]\n");
        // The entry written just before has no Exec line, and the box is checked all the same: it
        // shows that the file is there, not what is in it.
        ui::FillSettingsDialog(*shell.controller, shell.settings);
        QVERIFY(box->isChecked());
    }

    // Lines 4 to 12 of "setting.txt" through their controls: read into the control, changed, and
    // written back with every other line as it was.
    void laterSettingLinesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("control");   // checked after reading the file
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("changed");   // the control clicked: the same check box, or another choice
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("4 trading hours") << QByteArray("0\r\n30\r\n50\r\n1\r\n") << "tradingHoursBox" << "仅在交易时段刷新"
                                         << "tradingHoursBox" << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        // For a group of radio buttons the control read and the control clicked differ. 2 is read
        // as the green-up choice, and choosing white text writes 3. The 1 for the outline in the
        // next line has to survive.
        QTest::newRow("5 colour") << QByteArray("0\r\n30\r\n50\r\n0\r\n2\r\n1\r\n") << "greenUpButton" << "绿涨红跌"
                                  << "whiteTextButton" << QByteArray("0\r\n30\r\n50\r\n0\r\n3\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("6 outline") << QByteArray("0\r\n30\r\n50\r\n0\r\n1\r\n1\r\n") << "outlineBox" << "描边"
                                   << "outlineBox" << QByteArray("0\r\n30\r\n50\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("7 remembered place") << QByteArray("1\r\n8\r\n30\r\n0\r\n0\r\n0\r\n1\r\n") << "rememberPlaceBox"
                                            << "记住窗口位置" << "rememberPlaceBox"
                                            << QByteArray("1\r\n8\r\n30\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("8 names") << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n1\r\n") << "showNamesBox" << "显示名称"
                                 << "showNamesBox" << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("9 day's P/L") << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n") << "showDayProfitBox"
                                     << "显示当日盈亏" << "showDayProfitBox"
                                     << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        // The source goes from 2 to 1 and not to 0, so this row shows that the button chosen
        // writes a value of its own. The line after it, given as 0, stays 0.
        QTest::newRow("10 quote source") << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n2\r\n0\r\n")
                                         << "secondSourceButton" << "只用腾讯" << "firstSourceButton"
                                         << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n");
        QTest::newRow("11 extended hours") << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n")
                                           << "extendedHoursBox" << "显示盘前盘后价格" << "extendedHoursBox"
                                           << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        QTest::newRow("12 language") << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n")
                                     << "chineseButton" << "中文" << "followSystemLanguageButton"
                                     << QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    }

    void laterSettingLinesRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, changed);
        QFETCH(QByteArray, written);
        TempDir dir;
        dir.Write("setting.txt", file.toStdString());
        Shell shell(dir);
        // Kept as the base for the comparison at the end: the lines of the written file are read
        // into a copy of these settings.
        const engine::TickerSettings before = shell.controller->Settings();
        auto* read = Control<QAbstractButton>(shell, control.toLatin1().constData());
        QCOMPARE(read->text(), caption);
        QVERIFY(read->isChecked());
        auto* clicked = Control<QAbstractButton>(shell, changed.toLatin1().constData());
        // The negation serves both kinds of control: a checked box is cleared, and a radio button
        // not yet chosen becomes chosen. A row must not name the radio button already checked,
        // because Qt does not let the checked one of an exclusive group be cleared this way.
        clicked->setChecked(!clicked->isChecked());
        Click(shell, "applyButton");
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), written);
        // What the file says now is what the running ticker follows.
        engine::TickerSettings expected = before;
        // The expected bytes are read with the engine's own reader and compared with what the
        // controller holds. Control, file and running program thus have to agree, not just the
        // control and the file.
        engine::ReadSettingLines(engine::LineList::FromText(written.toStdString()), expected);
        QVERIFY(shell.controller->Settings() == expected);
    }

    void aCodeThatCannotBeAMarketCodeIsFlaggedButSaved()
    {
        TempDir dir;
        Shell shell(dir);
        shell.settings.ShowInFront();
        auto* hint = Control<QLabel>(shell, "codeHint");
        QVERIFY(!hint->isVisible());
        // The third and fourth lines are each a digit short. The hint names the first of them in
        // full and gives 2 as the number of faulty lines, followed by the forms a code can take.
        CodeEdit(shell)->setPlainText(QStringLiteral("sh600000\nsz000001\nsh60000\nhk0070\nhk00700\ngb_aapl"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("第 3 行 \"sh60000\" 不是可用的代码（共 2 行）\n"
                                              "沪深京 sh、sz、bj 加 6 位数字；港股 hk 加 5 位数字或指数名（hkHSI）；美股 gb_ 加小写代码（gb_aapl）；"
                            "场外基金 of 加 6 位数字（of110022）"));
        QVERIFY(hint->geometry().top() >= CodeEdit(shell)->geometry().bottom()); // under the editor
        // The example beside the editor stays whole while the hint shows.
        auto* help = Control<QLabel>(shell, "codeHelp");
        QVERIFY(help->isVisible());
        // visibleRegion() leaves out what the parents cut off, so its width equals the label's
        // only if nothing is missing at the sides.
        QVERIFY2(help->visibleRegion().boundingRect().width() == help->width(),
                 qPrintable(QStringLiteral("help %1 wide, %2 of it seen").arg(help->width()).arg(help->visibleRegion().boundingRect().width())));
        Click(shell, "applyButton"); // never blocks saving
        QCOMPARE(QByteArray::fromStdString(dir.Read("code.txt")), QByteArray("sh600000\r\nsz000001\r\nsh60000\r\nhk0070\r\nhk00700\r\ngb_aapl"));
        // Capitals, an empty line and blanks around a code are no faults, so the hint has to go
        // away again.
        CodeEdit(shell)->setPlainText(QStringLiteral("SH600000\n\n sz000001 "));
        QVERIFY(!hint->isVisible());
    }

    // A line-file tab keeps the bytes of every line it kept, wherever the line went: moved,
    // repeated or next to lines added and removed (a comment in another encoding included).
    void lineFileEditorKeepsTheBytesOfItsLines()
    {
        // The editor is used by itself here, without a dialog or a file: SetText() takes the bytes
        // of a file and Text() gives back the bytes to save.
        ui::HoldingEditor editor;
        const QByteArray comment = "# \xC2\xF2"; // GBK: no text in a UTF-8 locale
        editor.SetText(comment + "\r\na\r\nb\r\na\r\nc\r\n");
        auto* edit = editor.findChild<QPlainTextEdit*>();
        const QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
        // Five lines, not six: the final CR LF does not make an empty line of its own.
        QCOMPARE(lines.size(), 5);
        // The old lines were the comment, a, b, a and c. The new order is x, b, a, the comment, a,
        // a, so c is dropped and a stands three times though the file had it twice. The comment is
        // put back as the editor showed it, which is what its bytes have to be found by.
        edit->setPlainText(QStringList{QStringLiteral("x"), lines[2], lines[1], lines[0], lines[3], lines[3]}.join(QLatin1Char('\n')));
        QCOMPARE(editor.Text(), QByteArray("x\r\nb\r\na\r\n") + comment + "\r\na\r\na\r\n");
        QVERIFY(editor.Edited());
    }

    // Every tab shows all of its content at every text size, in either language: each text and
    // control has the room its text needs, lies inside its page and covers none of its neighbours
    // (the code help was cut, a check box half hidden; English words are wider).
    void everyTabShowsAllOfItsContent_data()
    {
        QTest::addColumn<int>("language");
        // The choice travels as an int, so the column works without a meta-type for the enum; the
        // test turns it back.
        QTest::newRow("Chinese") << int(engine::LanguageChoice::Chinese);
        QTest::newRow("English") << int(engine::LanguageChoice::English);
    }

    void everyTabShowsAllOfItsContent()
    {
        QFETCH(int, language);
        TempDir dir;
        Shell shell(dir);
        shell.program.language.Choose(engine::LanguageChoice(language));
        QCoreApplication::processEvents(); // the change of language reaches the windows
        auto* tabs = Control<QTabWidget>(shell, "tabs");
        QCOMPARE(tabs->tabText(0), language == int(engine::LanguageChoice::English) ? QStringLiteral("Codes")
                                                                                    : QStringLiteral("代码设置"));
        // Sizes in pixels, so that the result does not depend on the resolution the screen
        // reports.
        for (const int pixels : {11, 16}) {
            // The dialog is closed for the change of font and opened again, so what is measured is
            // the layout it opens with at that size.
            shell.settings.hide();
            QFont font = shell.settings.font();
            font.setPixelSize(pixels);
            shell.settings.setFont(font);
            shell.settings.ShowInFront();
            for (int i = 0; i < tabs->count(); ++i) {
                // A page gets its final layout when it is in front, so each tab is selected and
                // the pending events are handled before anything on it is measured.
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                QWidget* page = tabs->widget(i);
                QList<QPair<QRect, QString>> placed;
                for (QWidget* widget : page->findChildren<QWidget*>()) {
                    // isVisibleTo(page) leaves out what is hidden in its own right, such as a hint
                    // with nothing to say, which takes up no room.
                    if (!widget->isVisibleTo(page) || !(qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
                        continue;
                    const QString what = QStringLiteral("%1 px, tab %2, %3 \"%4\"")
                                             .arg(pixels)
                                             .arg(tabs->tabText(i), widget->objectName(),
                                                  qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text().left(20)
                                                                                : qobject_cast<QAbstractButton*>(widget)->text());
                    // Widgets can sit inside nested containers, so the position is carried over to
                    // the page; otherwise the rectangles could not be compared with one another.
                    const QRect inPage(widget->mapTo(page, QPoint()), widget->size());
                    QVERIFY2(page->rect().contains(inPage), qPrintable(what));
                    // Wrapping labels are passed over here. Their size hint is just one of the
                    // shapes the text can take, and a narrower, taller label can still show all of
                    // it.
                    if (!qobject_cast<QLabel*>(widget) || !qobject_cast<QLabel*>(widget)->wordWrap())
                        QVERIFY2(widget->width() >= widget->sizeHint().width() && widget->height() >= widget->sizeHint().height(),
                                 qPrintable(what));
                    // The text's own extent, not the box around it, must stay clear of the others.
                    const QRect ink(inPage.topLeft(), widget->sizeHint().boundedTo(widget->size()));
                    // Each widget is held against those placed before it, so each pair is compared
                    // once. The list starts empty for each tab, since pages do not share room.
                    for (const auto& [other, otherWhat] : placed)
                        QVERIFY2(!ink.intersects(other), qPrintable(what + QStringLiteral(" over ") + otherWhat));
                    placed.append({ink, what});
                }
            }
        }
    }

    // The dialog keeps one size for a text size, whatever hints show and however often it opens;
    // it stays within the screen and opens beside the digits, not over them.
    void aSteadySizeWithinTheScreenBesideTheDigits()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\r\nsz000001\r\nhk00700");
        Shell shell(dir);
        shell.quotes.autoAnswer = true;
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        shell.settings.ShowInFront();
        QCoreApplication::processEvents();
        // The size after the first opening is the measure for the rest of the test; the events
        // have to be handled before it is taken.
        const QSize opened = shell.settings.size();
        const QRect area = shell.settings.screen()->availableGeometry();
        // The ticker's mask gives the extent of what it draws. It is brought to screen
        // coordinates, the ones frameGeometry() uses, so the two can be compared.
        const auto digits = [&] {
            const QRect extent = shell.ticker.mask().boundingRect();
            return QRect(shell.ticker.mapToGlobal(extent.topLeft()), extent.size());
        };
        // An empty rectangle intersects nothing, so without this check the one for the overlap
        // would pass even if the ticker drew nothing.
        QVERIFY(!digits().isEmpty());
        QVERIFY(area.contains(shell.settings.frameGeometry()));
        QVERIFY(!shell.settings.frameGeometry().intersects(digits()));
        // Hints under every editor: the size stays.
        CodeEdit(shell)->setPlainText(QStringLiteral("sh60000\nxx\nyy"));
        QString bad;
        // Nine faulty lines are more than the hint writes out, so it grows to its full height,
        // closing count included.
        for (int i = 0; i < 9; ++i)
            bad += QStringLiteral("sh60000%1 >= x\n").arg(i);
        Control<QPlainTextEdit>(shell, "alertEdit")->setPlainText(bad);
        Control<QPlainTextEdit>(shell, "holdingEdit")->setPlainText(QStringLiteral("sh600000 x\nhk0070 1 1\n"));
        QCoreApplication::processEvents();
        QVERIFY(Control<QLabel>(shell, "codeHint")->isVisible());
        // The code tab is in front, so its hint can be asked for isVisible(). The alert hint lies
        // on a page behind it, where only its own hidden state tells anything.
        QVERIFY(!Control<QLabel>(shell, "alertHint")->isHidden());
        QCOMPARE(shell.settings.size(), opened);
        // Fixed back, closed and opened again: the same size, the same place.
        const QPoint place = shell.settings.pos();
        CodeEdit(shell)->setPlainText(QStringLiteral("sh600000"));
        Control<QPlainTextEdit>(shell, "alertEdit")->clear();
        Control<QPlainTextEdit>(shell, "holdingEdit")->clear();
        // The code list still differs from the saved one, so closing will ask. The answer has to
        // be arranged before the click.
        AnswerUnsavedChanges("discardChoice");
        Click(shell, "closeButton");
        QVERIFY(!shell.settings.isVisible());
        shell.settings.ShowInFront();
        QCoreApplication::processEvents();
        QCOMPARE(shell.settings.size(), opened);
        QCOMPARE(shell.settings.pos(), place);
        // No answer is arranged this time: opening has filled the pages again, so nothing is
        // unsaved and no question may come.
        Click(shell, "closeButton");
        QVERIFY(!shell.settings.isVisible());
        // However often it opens, on every tab.
        const QSize editor = CodeEdit(shell)->minimumSize();
        // A size that grows a little at each opening, for example through a minimum worked out
        // again from the last one, would show after a few rounds.
        for (int opening = 0; opening < 4; ++opening) {
            shell.settings.ShowInFront();
            QCoreApplication::processEvents();
            auto* tabs = shell.settings.findChild<QTabWidget*>();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                // Visiting the tabs lets each page be laid out, which is when one of them could
                // push the dialog wider or higher.
                tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
            }
            QCOMPARE(shell.settings.size(), opened);
            QCOMPARE(CodeEdit(shell)->minimumSize(), editor);
            Click(shell, "closeButton");
        }
    }

    // Closing would drop changes: the dialog asks. Back keeps them open; discarding writes nothing
    // and the next opening shows what is in force; saving writes and closes. No change: no question.
    void closeAsksBeforeDroppingChanges()
    {
        TempDir dir;
        Shell shell(dir);
        shell.settings.ShowInFront();
        CodeEdit(shell)->setPlainText(QStringLiteral("sh600519"));
        Radio(shell, "every8sButton")->setChecked(true);
        AnswerUnsavedChanges("backChoice");
        Click(shell, "closeButton");
        QVERIFY(shell.settings.isVisible());
        QCOMPARE(CodeEdit(shell)->toPlainText(), QStringLiteral("sh600519"));

        AnswerUnsavedChanges("discardChoice");
        Click(shell, "closeButton");
        QVERIFY(!shell.settings.isVisible());
        QVERIFY(!dir.Exists("code.txt"));
        QVERIFY(!dir.Exists("setting.txt"));
        // The button for 8 s was checked but not applied, so the interval in force is still the
        // design value of 30 s.
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), 30000);
        shell.settings.ShowInFront();
        QCOMPARE(CodeEdit(shell)->toPlainText(), QStringLiteral("sh000001\nsz399001"));
        // The other page is back as well: the opening fills the choices from what is in force, not
        // from the discarded ones.
        QVERIFY(Radio(shell, "every30sButton")->isChecked());

        CodeEdit(shell)->setPlainText(QStringLiteral("sh600519"));
        AnswerUnsavedChanges("saveChoice");
        shell.settings.close(); // the window's own close box asks too
        QVERIFY(!shell.settings.isVisible());
        QCOMPARE(dir.Read("code.txt"), std::string("sh600519"));

        shell.settings.ShowInFront();
        Click(shell, "closeButton"); // nothing changed: closed at once
        QVERIFY(!shell.settings.isVisible());

        // Typed, then deleted back to the text as it was: no change, no question.
        dir.Write("alert.txt", "sh600519 >= 1800\r\n");
        shell.settings.ShowInFront();
        for (auto* edit : {CodeEdit(shell), Control<QPlainTextEdit>(shell, "alertEdit")}) {
            edit->moveCursor(QTextCursor::End);
            // The key events go to the editor itself, so the alert editor gets them although its
            // tab is not in front. After the Backspace the text is as it was, so an edit has to be
            // judged by comparing texts and not by the fact that something was typed.
            QTest::keyClicks(edit, QStringLiteral("x"));
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        Click(shell, "closeButton");
        QVERIFY(!shell.settings.isVisible());
    }

    // The dialog saves only what the person changed, and each opening shows the files as they
    // are: a code added with a text editor survives an unrelated Apply and shows, and so does an
    // outside edit of a capability's file.
    void outsideEditsAreKeptAndShown()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        dir.Write("holding.txt", "sh600000 100 10\r\n");
        Shell shell(dir);
        // Both files change after the Shell has read them, so the dialog now holds older text than
        // the disk.
        dir.Write("code.txt", "sh600000\r\nsz000001");
        dir.Write("holding.txt", "sh600000 200 10\r\n");
        // The interval is the one change made by hand, so Apply has to write it and leave the code
        // list alone.
        Radio(shell, "every8sButton")->setChecked(true);
        Click(shell, "applyButton");
        QCOMPARE(dir.Read("code.txt"), std::string("sh600000\r\nsz000001"));
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), 8000);
        shell.settings.ShowInFront();
        QCOMPARE(CodeEdit(shell)->toPlainText(), QStringLiteral("sh600000\nsz000001"));
        QCOMPARE(Control<QPlainTextEdit>(shell, "holdingEdit")->toPlainText(), QStringLiteral("sh600000 200 10"));
        QVERIFY(Radio(shell, "every8sButton")->isChecked());
    }

    void failedSaveIsReportedAndNeitherAppliesNorCloses()
    {
        TempDir dir;
        ReportCatcher catcher;
        // The second argument names a folder that does not exist. The settings are to be saved
        // there, as the path in the report below shows, and creating the file fails.
        Shell shell(dir, dir.File("read-only-gone"));
        QVERIFY(shell.Start());
        catcher.reports.clear(); // the journal's, at the start
        const size_t requestsBefore = shell.quotes.Requests();
        shell.settings.ShowInFront();
        Radio(shell, "every8sButton")->setChecked(true);
        Click(shell, "okButton");
        QCOMPARE(catcher.reports.size(), 1);
        QVERIFY(catcher.reports[0].startsWith(QStringLiteral("Cannot create file \"") + QString::fromStdString(dir.File("read-only-gone/setting.txt"))));
        QVERIFY(shell.settings.isVisible());
        // A save that failed must not reach the running program: the interval stays at 30 s and no
        // refresh is asked for.
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), 30000);
        QCOMPARE(shell.quotes.Requests(), requestsBefore);
        Click(shell, "applyButton");
        // A second try is reported again, so the person does not take the silence for success.
        QCOMPARE(catcher.reports.size(), 2);
        QCOMPARE(shell.quotes.Requests(), requestsBefore);
        // The page that failed is in front, as the person left it, and closing would ask.
        QCOMPARE(Control<QTabWidget>(shell, "tabs")->currentWidget()->objectName(), QStringLiteral("basicTab"));
        QVERIFY(Radio(shell, "every8sButton")->isChecked());
        QVERIFY(shell.settings.HasUnsavedChanges());
    }

    // OK closes only once every page has saved or had nothing to save; Apply never closes. Every
    // page is asked to save, whatever the others came to. A failure is reported once for each
    // reason, and its page comes to the front: the first that failed, one the person changed
    // before any other.
    void okClosesOnlyOnceEveryPageHasSaved_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("first");  // "saved", "nothing" or the reason it fails for
        QTest::addColumn<bool>("firstEdited");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondEdited");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("inFront"); // the current tab's object name
        QTest::addColumn<QStringList>("reports");
        // codesTab is the page that is in front when the dialog opens. With no failure the current
        // tab is not changed, even if the change was made on another page.
        QTest::newRow("both saved") << "okButton" << "saved" << true << "saved" << true << true << "codesTab"
                                    << QStringList();
        QTest::newRow("one had nothing") << "okButton" << "nothing" << false << "saved" << true << true << "codesTab"
                                         << QStringList();
        QTest::newRow("first fails") << "okButton" << "disk full" << true << "saved" << true << false << "first"
                                     << QStringList{"disk full."};
        QTest::newRow("second fails") << "okButton" << "saved" << true << "disk full" << true << false << "second"
                                      << QStringList{"disk full."};
        QTest::newRow("both fail alike") << "okButton" << "disk full" << true << "disk full" << true << false << "first"
                                         << QStringList{"disk full."};
        // Both fail for one reason, so there is one report. The second page comes to the front
        // although it is later, because it is the one with an edit to lose.
        QTest::newRow("both fail, the second changed") << "okButton" << "disk full" << false << "disk full" << true
                                                       << false << "second" << QStringList{"disk full."};
        // Two reasons give two reports in the order of the pages, and the first page comes to the
        // front.
        QTest::newRow("both fail apart") << "okButton" << "disk full" << true << "read-only" << true << false << "first"
                                         << QStringList{"disk full.", "read-only."};
        QTest::newRow("apply, saved") << "applyButton" << "saved" << true << "nothing" << false << false << "codesTab"
                                      << QStringList();
        QTest::newRow("apply, second fails") << "applyButton" << "saved" << true << "disk full" << true << false
                                             << "second" << QStringList{"disk full."};
    }

    void okClosesOnlyOnceEveryPageHasSaved()
    {
        QFETCH(QString, button);
        QFETCH(QString, first);
        QFETCH(bool, firstEdited);
        QFETCH(QString, second);
        QFETCH(bool, secondEdited);
        QFETCH(bool, closed);
        QFETCH(QString, inFront);
        QFETCH(QStringList, reports);
        TempDir dir;
        ReportCatcher catcher;
        Shell shell(dir);
        auto* firstPage = new ScriptedPage(QStringLiteral("first"));
        auto* secondPage = new ScriptedPage(QStringLiteral("second"));
        // These two come after the dialog's own six pages. Those have no edits and so nothing to
        // save, which leaves the result to the scripted outcomes.
        shell.settings.AddPage(firstPage, "一");
        shell.settings.AddPage(secondPage, "二");
        shell.settings.ShowInFront();
        firstPage->outcome = OutcomeNamed(first);
        firstPage->edited = firstEdited;
        secondPage->outcome = OutcomeNamed(second);
        secondPage->edited = secondEdited;
        Click(shell, button.toLatin1().constData());
        // The count shows both that a failure of the first page does not stop the second from
        // being asked and that no failed page is tried twice for one click.
        QCOMPARE(firstPage->saves, 1);
        QCOMPARE(secondPage->saves, 1);
        QCOMPARE(shell.settings.isVisible(), !closed);
        QCOMPARE(Control<QTabWidget>(shell, "tabs")->currentWidget()->objectName(), inFront);
        QCOMPARE(catcher.reports, reports);
    }

    // One tab's file cannot be written: its edit stays on its tab, in front, with the reason; the
    // other tabs' changes are saved and take effect. Once it can be written, OK saves it and closes.
    void aPageThatCannotSaveKeepsItsEditWhileTheOthersSave_data()
    {
        QTest::addColumn<QString>("blocked"); // a folder stands where this file would be
        QTest::addColumn<QString>("inFront");
        QTest::addColumn<int>("interval"); // in force after the first OK
        QTest::newRow("code list") << "code.txt" << "codesTab" << 8000;
        // The interval is kept in this very file, so it stays at 30000 while the save fails. In
        // the other rows the settings are saved, and 8000 is in force at once.
        QTest::newRow("settings") << "setting.txt" << "basicTab" << 30000;
        QTest::newRow("alerts") << "alert.txt" << "alertsTab" << 8000;
        QTest::newRow("holdings") << "holding.txt" << "holdingsTab" << 8000;
    }

    void aPageThatCannotSaveKeepsItsEditWhileTheOthersSave()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, inFront);
        QFETCH(int, interval);
        // What the three text files have to hold in the end. The code list has no break after its
        // last line, the other two do. The settings are checked through the interval instead.
        const std::map<std::string, std::string> written{{"code.txt", "sh600000"},
                                                         {"alert.txt", "sh600000 >= 10\r\n"},
                                                         {"holding.txt", "sh600000 100 10\r\n"}};
        TempDir dir;
        // A folder under the file's name makes creating the file fail whoever runs the test;
        // taking away write permission would not stop an administrator.
        std::filesystem::create_directory(dir.File(blocked.toStdString()));
        ReportCatcher catcher;
        Shell shell(dir);
        shell.settings.ShowInFront();
        const QStringList edits{QStringLiteral("sh600000"), QStringLiteral("sh600000 >= 10"),
                                QStringLiteral("sh600000 100 10")};
        // In the same order as edits, since the two lists are paired by index.
        const QList<QPlainTextEdit*> editors{CodeEdit(shell), Control<QPlainTextEdit>(shell, "alertEdit"),
                                             Control<QPlainTextEdit>(shell, "holdingEdit")};
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors[i]->setPlainText(edits[i]);
        Radio(shell, "every8sButton")->setChecked(true);
        // Whatever was reported while the Shell started is dropped, so that the count below covers
        // the save alone.
        catcher.reports.clear();
        Click(shell, "okButton");
        QVERIFY(shell.settings.isVisible());
        QCOMPARE(Control<QTabWidget>(shell, "tabs")->currentWidget()->objectName(), inFront);
        QCOMPARE(catcher.reports.size(), 1);
        const QString path = QString::fromStdString(dir.File(blocked.toStdString()));
        QVERIFY2(catcher.reports[0].startsWith(QStringLiteral("Cannot create file \"%1\"").arg(path)),
                 qPrintable(catcher.reports[0]));
        // The editors keep their texts, those already saved included, because the dialog stays
        // open.
        for (qsizetype i = 0; i < editors.size(); ++i)
            QCOMPARE(editors[i]->toPlainText(), edits[i]);
        QVERIFY(Radio(shell, "every8sButton")->isChecked());
        QVERIFY(shell.settings.HasUnsavedChanges());
        // The blocked name is passed over, as a folder stands there and cannot be read as a file.
        for (const auto& [file, bytes] : written)
            if (file != blocked.toStdString())
                QCOMPARE(dir.Read(file), bytes);
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), interval);

        // The folder has to be empty, as remove() takes no other; the failed save must have left
        // nothing in it.
        std::filesystem::remove(dir.File(blocked.toStdString()));
        Click(shell, "okButton");
        QVERIFY(!shell.settings.isVisible());
        for (const auto& [file, bytes] : written)
            QCOMPARE(dir.Read(file), bytes);
        QCOMPARE(engine::RefreshIntervalMs(shell.controller->Settings().refresh), 8000);
        // The one rule is in force: back below it, then past it, it fires once.
        QCOMPARE(Fired(shell, {{"sh600000", "9.00"}}), 0);
        // 9.00 in the call before lies under the limit of 10 and fires nothing; 10.50 is past it,
        // and the single rule fires.
        QCOMPARE(Fired(shell, {{"sh600000", "10.50"}}), 1);
        // Still the one report of the first OK, so the second save went through without a new one.
        QCOMPARE(catcher.reports.size(), 1);
    }
};

VARNEX_QTEST_MAIN(TestSettingsDialog)
#include "TestSettingsDialog.moc"
