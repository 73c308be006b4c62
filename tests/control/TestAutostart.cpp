// The XDG autostart entry: made and removed, its Exec value quoted by the desktop entry rules.

#include "TempDir.h"

#include "control/Autostart.h"

#include <QtTest>

using namespace varnex;

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void entryIsMadeAndRemoved()
    {
        testing::TempDir config;
        const control::Autostart autostart(QString::fromStdString(config.File("autostart/test.Lumeo.desktop")),
                                           {QStringLiteral("/opt/varnex lumeo/varnex-lumeo"), QStringLiteral("--quote-host"),
                                            QStringLiteral("127.0.0.1:8770")});
        QVERIFY(!autostart.IsOn());
        autostart.Set(true); // the folder is made too
        QVERIFY(autostart.IsOn());
        const std::string entry = config.Read("autostart/test.Lumeo.desktop");
        QVERIFY(entry.rfind("[Desktop Entry]\nType=Application\n", 0) == 0);
        QVERIFY(entry.find("\nTryExec=/opt/varnex lumeo/varnex-lumeo\n") != std::string::npos); // removed: nothing runs
        QVERIFY2(entry.find("\nExec=\"/opt/varnex lumeo/varnex-lumeo\" --quote-host 127.0.0.1:8770\n") != std::string::npos,
                 entry.c_str());
        autostart.Set(false);
        QVERIFY(!autostart.IsOn());
        QVERIFY(!config.Exists("autostart/test.Lumeo.desktop"));
    }

    void execValuesQuoteWhatTheyMust_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{"/usr/bin/varnex-lumeo"} << QStringLiteral("/usr/bin/varnex-lumeo");
        QTest::newRow("option") << QStringList{"/usr/bin/varnex-lumeo", "--quote-host", "[::1]:80"}
                                << QStringLiteral("/usr/bin/varnex-lumeo --quote-host [::1]:80");
        QTest::newRow("blank") << QStringList{"/home/li/my apps/varnex-lumeo"} << QStringLiteral("\"/home/li/my apps/varnex-lumeo\"");
        QTest::newRow("percent") << QStringList{"/opt/100%/varnex-lumeo"} << QStringLiteral("/opt/100%%/varnex-lumeo");
        QTest::newRow("quote and dollar") << QStringList{"/opt/a\"$b/x"} << QStringLiteral("\"/opt/a\\\\\"\\\\$b/x\"");
        QTest::newRow("backslash") << QStringList{"/opt/a\\b"} << QStringLiteral("\"/opt/a\\\\\\\\b\"");
        QTest::newRow("new line") << QStringList{"/opt/a\nb"} << QStringLiteral("\"/opt/a\\nb\"");
        QTest::newRow("empty argument") << QStringList{"/x", ""} << QStringLiteral("/x \"\"");
    }

    void execValuesQuoteWhatTheyMust()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, exec);
        QCOMPARE(control::DesktopExecValue(command), exec);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
