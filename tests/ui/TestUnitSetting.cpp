/*
 * Checks the settings dialog together with the ticker it controls. The dialog reads code.txt and
 * setting.txt when it is created and writes them in SaveSettings; its Apply and OK buttons then
 * make the running ticker take over the new values and ask for quotes again. Tests therefore put
 * their files in the folder before they create a Windows object. Results are judged by the exact
 * bytes written, the state of the controls and the requests the fake quote source recorded.
 */
#include "TempDir.h"
#include "UiTestSupport.h"

#include "ui/TickerLabel.h"
#include "ui/UnitMain.h"
#include "ui/UnitSetting.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace varnex;
using varnex::testing::FakeQuotes;
using varnex::testing::ReportCatcher;
using varnex::testing::TempDir;

namespace {

// The ticker and its dialog over one data folder.
struct Windows
{
    // The ticker comes first because the dialog needs a reference to it, and is then told of the
    // dialog. A dialogDir of its own lets the dialog's saves fail while the ticker's folder stays
    // usable.
    explicit Windows(const TempDir& dir, std::string dialogDir = {})
    {
        ui::FormMainSetup setup;
        setup.files = engine::DataFiles(dir.Path());
        setup.quoteGet = quotes.Get();
        setup.versionGet = [](const std::string&) { return std::string(); };
        setup.quoteBaseUrl = "http://quotes.test/list=";
        main = std::make_unique<ui::TFormMain>(std::move(setup));
        setting = std::make_unique<ui::TFormSetting>(*main, engine::DataFiles(dialogDir.empty() ? dir.Path() : dialogDir));
        main->SetSettingsForm(setting.get());
    }
    ~Windows()
    {
        // The ticker was given a plain pointer, so it is cleared before the dialog it points to is
        // deleted.
        main->SetSettingsForm(nullptr);
        setting.reset();
    }
    // The choices as "<on top> <8s|30s|-> <30p|50p|80p|->".
    QString Choices() const
    {
        // With no files the result is "0 30s 50p". A dash stands for a group in which no button is
        // checked.
        QString text = setting->CheckBoxOntop->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        text += setting->RadioButton8s->isChecked() ? QStringLiteral(" 8s") : setting->RadioButton30s->isChecked() ? QStringLiteral(" 30s") : QStringLiteral(" -");
        text += setting->RadioButton30p->isChecked()   ? QStringLiteral(" 30p")
                : setting->RadioButton50p->isChecked() ? QStringLiteral(" 50p")
                : setting->RadioButton80p->isChecked() ? QStringLiteral(" 80p")
                                                       : QStringLiteral(" -");
        return text;
    }

    // Declared first and so destroyed last, after the ticker that gets its quotes from it.
    FakeQuotes quotes;
    std::unique_ptr<ui::TFormMain> main;
    std::unique_ptr<ui::TFormSetting> setting;
};

} // namespace

class TestUnitSetting : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's browser while a test runs.
    void OpenedUrl(const QUrl& url) { m_opened << url.toString(); }

private:
    // Filled by OpenedUrl. One object runs all the tests, so entries would carry over if a second
    // test opened links.
    QStringList m_opened;

private slots:
    void designValues()
    {
        TempDir dir;
        Windows w(dir);
        ui::TFormSetting& f = *w.setting;
        QVERIFY(!f.isVisible());
        QCOMPARE(f.windowTitle(), QStringLiteral("Varnex"));
        QCOMPARE(f.size(), QSize(472, 243));
        QCOMPARE(f.PageControl1->count(), 3);
        QCOMPARE(f.PageControl1->tabText(0), QStringLiteral("代码设置"));
        QCOMPARE(f.PageControl1->tabText(1), QStringLiteral("基本设置"));
        QCOMPARE(f.PageControl1->tabText(2), QStringLiteral("关于"));
        QCOMPARE(f.PageControl1->currentIndex(), 0);
        QCOMPARE(f.Button2->text(), QStringLiteral("关闭"));
        QCOMPARE(f.Button3->text(), QStringLiteral("应用"));
        QCOMPARE(f.Button1->text(), QStringLiteral("确定"));
        QCOMPARE(f.Label8->text(), QStringLiteral("http://varnex.example/"));
        QVERIFY(f.Label8->font().underline());
        QCOMPARE(f.Image1->pixmap().size(), QSize(64, 64));
        // The control separates lines with a bare line feed, whatever the file uses.
        QCOMPARE(f.MemoCode->toPlainText(), QStringLiteral("sh000001\nsz399001"));
        QCOMPARE(w.Choices(), QStringLiteral("0 30s 50p"));
        // The defaults live only in the controls; creating the windows writes nothing.
        QCOMPARE(dir.EntryCount(), size_t(0));
    }

    void homePageLinkOpensTheBrowser()
    {
        TempDir dir;
        Windows w(dir);
        // Qt calls the handler by its name, so OpenedUrl has to be a slot with exactly that name.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "OpenedUrl");
        w.main->N4Click();
        // The label sits on the last page and can be clicked only while that page is shown.
        w.setting->PageControl1->setCurrentWidget(w.setting->TabSheetAbout);
        QTest::mouseClick(w.setting->Label8, Qt::LeftButton);
        // Taken back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the handler would stay registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("http://varnex.example/")});
    }

    void readMapping_data()
    {
        QTest::addColumn<QByteArray>("settingFile");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("report");
        QTest::newRow("all set") << QByteArray("1\r\n8\r\n80\r\n") << QStringLiteral("1 8s 80p") << QString();
        // The same "30" means seconds on the second line and text size on the third.
        QTest::newRow("30 twice") << QByteArray("0\r\n30\r\n30\r\n") << QStringLiteral("0 30s 30p") << QString();
        // Only exact values select a button; for 15 and 81 there is none, so the design choice
        // stays.
        QTest::newRow("unknown values keep design") << QByteArray("yes\r\n15\r\n81\r\n") << QStringLiteral("0 30s 50p") << QString();
        QTest::newRow("lf only") << QByteArray("1\n8\n30") << QStringLiteral("1 8s 30p") << QString();
        // The two lines present are applied, then index 2 fails and the size keeps its 50p.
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
        // Has to come before the windows, since the dialog reads its files while being created.
        ReportCatcher catcher;
        Windows w(dir);
        QCOMPARE(w.Choices(), choices);
        // One report at most: the ticker is never shown here, so only the dialog has read the
        // short file.
        QCOMPARE(catcher.reports, report.isEmpty() ? QStringList() : QStringList{report});
        // The code list is filled in even in the row whose settings are incomplete.
        QCOMPARE(w.setting->MemoCode->toPlainText(), QStringLiteral("sh600000\nsz000001"));
    }

    void writeMapping_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("design") << false << "30s" << "50p" << QByteArray("0\r\n30\r\n50\r\n");
        QTest::newRow("top, 8 s, small") << true << "8s" << "30p" << QByteArray("1\r\n8\r\n30\r\n");
        QTest::newRow("large") << false << "30s" << "80p" << QByteArray("0\r\n30\r\n80\r\n");
    }

    void writeMapping()
    {
        QFETCH(bool, onTop);
        QFETCH(QString, refresh);
        QFETCH(QString, size);
        QFETCH(QByteArray, written);
        TempDir dir;
        Windows w(dir);
        ui::TFormSetting& f = *w.setting;
        // On top and the two radio groups are independent, so each row sets all three; checking
        // one button releases the others of its group.
        f.CheckBoxOntop->setChecked(onTop);
        (refresh == "8s" ? f.RadioButton8s : f.RadioButton30s)->setChecked(true);
        (size == "30p" ? f.RadioButton30p : size == "50p" ? f.RadioButton50p : f.RadioButton80p)->setChecked(true);
        f.SaveSettings();
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), written);
        // Unlike setting.txt, the code list ends without a line end, because the text of the
        // control is trimmed before it is written.
        QCOMPARE(QByteArray::fromStdString(dir.Read("code.txt")), QByteArray("sh000001\r\nsz399001"));
    }

    void memoIsTrimmedOrDefaulted_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("shownAfter");
        // The default list is written with a final line end, which trimmed text never has, and the
        // control then shows an empty last line.
        QTest::newRow("empty") << QString() << QByteArray("sh000001\r\nsz399001\r\n") << QStringLiteral("sh000001\nsz399001\n");
        QTest::newRow("blanks only") << QStringLiteral(" \n\t\n ") << QByteArray("sh000001\r\nsz399001\r\n") << QStringLiteral("sh000001\nsz399001\n");
        // Only the two ends are trimmed. The empty line between the codes survives, and line feeds
        // become CR LF in the file.
        QTest::newRow("leading empty lines, trailing blanks") << QStringLiteral("\n\nsh600000\n\nsz000001  \n ")
                                                             << QByteArray("sh600000\r\n\r\nsz000001")
                                                             << QStringLiteral("sh600000\n\nsz000001");
        QTest::newRow("as is") << QStringLiteral("sh601299") << QByteArray("sh601299") << QStringLiteral("sh601299");
    }

    void memoIsTrimmedOrDefaulted()
    {
        QFETCH(QString, edited);
        QFETCH(QByteArray, written);
        QFETCH(QString, shownAfter);
        TempDir dir;
        Windows w(dir);
        w.setting->MemoCode->setPlainText(edited);
        w.setting->SaveSettings();
        QCOMPARE(QByteArray::fromStdString(dir.Read("code.txt")), written);
        // Saving also puts the stored text back into the control, so the user sees what was kept.
        QCOMPARE(w.setting->MemoCode->toPlainText(), shownAfter);
    }

    void okAndApplyChangeTheRunningTicker()
    {
        TempDir dir;
        Windows w(dir);
        w.main->ShowFirstTime();
        // ShowFirstTime has already asked for quotes, so the later checks count from here.
        const size_t requestsBefore = w.quotes.urls.size();
        w.main->N4Click();
        QVERIFY(w.setting->isVisible());

        w.setting->MemoCode->setPlainText(QStringLiteral("sh600000\nsh601299\nsz002315"));
        w.setting->RadioButton8s->setChecked(true);
        w.setting->RadioButton80p->setChecked(true);
        w.setting->CheckBoxOntop->setChecked(true);
        QTest::mouseClick(w.setting->Button3, Qt::LeftButton); // Apply
        QVERIFY(w.setting->isVisible());
        QVERIFY(w.main->IsStayOnTop());
        QCOMPARE(w.main->Timer->interval(), 8000);
        QCOMPARE(w.main->TickerFontSize(), 14);
        // Three codes at font 14 give 94.
        QCOMPARE(w.main->height(), 3 * 14 * 2 + 10);
        // Exactly one new request per Apply, already with the new codes, joined by commas in the
        // order of the list.
        QCOMPARE(w.quotes.urls.size(), requestsBefore + 1);
        QCOMPARE(w.quotes.urls.back(), std::string("http://quotes.test/list=sh600000,sh601299,sz002315"));

        w.setting->CheckBoxOntop->setChecked(false);
        w.setting->RadioButton30p->setChecked(true);
        QTest::mouseClick(w.setting->Button1, Qt::LeftButton); // OK
        QVERIFY(!w.setting->isVisible());
        QVERIFY(!w.main->IsStayOnTop());
        QCOMPARE(w.main->TickerFontSize(), 8);
        QCOMPARE(w.quotes.urls.size(), requestsBefore + 2);
        // The 8 was chosen before Apply and not touched since, so OK writes it again along with
        // the two new choices.
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("0\r\n8\r\n30\r\n"));
    }

    void closeKeepsEditsWithoutWriting()
    {
        TempDir dir;
        Windows w(dir);
        w.main->N4Click();
        w.setting->MemoCode->setPlainText(QStringLiteral("sh600519"));
        w.setting->RadioButton8s->setChecked(true);
        QTest::mouseClick(w.setting->Button2, Qt::LeftButton); // Close
        QVERIFY(!w.setting->isVisible());
        // Neither file was written, and the ticker still runs at its old interval.
        QCOMPARE(dir.EntryCount(), size_t(0));
        QCOMPARE(w.main->Timer->interval(), 30000);
        // Opening the dialog again does not read the files; if it did, the edits would give way to
        // the defaults.
        w.main->N4Click();
        QVERIFY(w.setting->isVisible());
        QCOMPARE(w.setting->MemoCode->toPlainText(), QStringLiteral("sh600519"));
        QVERIFY(w.setting->RadioButton8s->isChecked());
        // The window's close box hides it too.
        w.setting->close();
        // The dialog is only hidden, not destroyed, so the choice made earlier is still there.
        QVERIFY(!w.setting->isVisible());
        QVERIFY(w.setting->RadioButton8s->isChecked());
    }

    void failedSaveIsReportedAndNeitherAppliesNorCloses()
    {
        TempDir dir;
        ReportCatcher catcher;
        // Only the dialog is pointed at a folder that does not exist, so the ticker itself starts
        // without a report.
        Windows w(dir, dir.File("read-only-gone"));
        w.main->ShowFirstTime();
        const size_t requestsBefore = w.quotes.urls.size();
        w.main->N4Click();
        w.setting->RadioButton8s->setChecked(true);
        QTest::mouseClick(w.setting->Button1, Qt::LeftButton);
        // One report for two files: code.txt is written first, and its failure ends the save
        // before setting.txt is tried.
        QCOMPARE(catcher.reports.size(), 1);
        QVERIFY(catcher.reports[0].startsWith(QStringLiteral("Cannot create file \"") + QString::fromStdString(dir.File("read-only-gone/code.txt"))));
        QVERIFY(w.setting->isVisible());
        // The ticker keeps its interval and sends no request, as a failed save must not be
        // followed by applying.
        QCOMPARE(w.main->Timer->interval(), 30000);
        QCOMPARE(w.quotes.urls.size(), requestsBefore);
        QTest::mouseClick(w.setting->Button3, Qt::LeftButton);
        // Apply fails in the same way and reports again, so an earlier failure does not silence
        // later ones.
        QCOMPARE(catcher.reports.size(), 2);
        QCOMPARE(w.quotes.urls.size(), requestsBefore);
    }
};

VARNEX_QTEST_MAIN(TestUnitSetting)
#include "TestUnitSetting.moc"
