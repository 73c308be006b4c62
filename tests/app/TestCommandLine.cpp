// The command line, read before anything else exists: what each form asks for, and what it prints.

#include "app/CommandLine.h"
#include "engine/QuoteRefresh.h"
#include "ui/CommandWords.h"
#include "varnex/BuildConfig.h"

#include <QtTest>

#include <set>

using namespace varnex;
using platform::Command;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitNow");   // -1: none, the program goes on
        QTest::addColumn<int>("command");   // -1: none
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("printed"); // found on stdout, or on stderr when it fails
        const QString program = QString::fromLatin1(config::ExecutableName.data(), qsizetype(config::ExecutableName.size()));
        const QString version = QString::fromLatin1(config::Version.data(), qsizetype(config::Version.size()));
        QTest::newRow("nothing: the ticker") << QStringList{} << -1 << -1 << QString() << QString();
        QTest::newRow("refresh") << QStringList{"--refresh"} << -1 << int(Command::Refresh) << QString() << QString();
        QTest::newRow("settings") << QStringList{"--settings"} << -1 << int(Command::Settings) << QString() << QString();
        QTest::newRow("show") << QStringList{"--show"} << -1 << int(Command::Show) << QString() << QString();
        QTest::newRow("toggle") << QStringList{"--toggle"} << -1 << int(Command::Toggle) << QString() << QString();
        QTest::newRow("quit") << QStringList{"--quit"} << -1 << int(Command::Quit) << QString() << QString();
        QTest::newRow("two commands") << QStringList{"--quit", "--show"} << 2 << -1 << QString()
                                      << program + QStringLiteral(": one command at a time\n");
        QTest::newRow("a quote host") << QStringList{"--quote-host", "127.0.0.1:8080"} << -1 << -1
                                      << QStringLiteral("http://127.0.0.1:8080/list=") << QString();
        QTest::newRow("a quote host with a path") << QStringList{"--quote-host", "evil.example/x?"} << 2 << -1 << QString()
                                                  << QStringLiteral("--quote-host must be HOST[:PORT], got 'evil.example/x?'");
        QTest::newRow("a port out of range") << QStringList{"--quote-host", "quotes.example.com:99999"} << 2 << -1 << QString()
                                             << QStringLiteral("--quote-host must be HOST[:PORT]");
        QTest::newRow("a second quote host with a path") << QStringList{"--second-quote-host", "q.example/x"} << 2 << -1 << QString()
                                                         << QStringLiteral("--second-quote-host must be HOST[:PORT], got 'q.example/x'");
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << 2 << -1 << QString()
                                           << program + QStringLiteral(": Unknown option 'frobnicate'.");
        QTest::newRow("version") << QStringList{"--version"} << 0 << -1 << QString() << program + QLatin1Char(' ') + version + QLatin1Char('\n');
        QTest::newRow("help") << QStringList{"--help"} << 0 << -1 << QString()
                              << QStringLiteral("Usage: %1 [options]").arg(program);
        QTest::newRow("help names the folder") << QStringList{"--help"} << 0 << -1 << QString()
                                               << QStringLiteral("This copy uses: /data/folder/\n");
    }

    void forms()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitNow);
        QFETCH(int, command);
        QFETCH(QString, baseUrl);
        QFETCH(QString, printed);
        const app::CommandLine line = app::ParseCommandLine(QStringList{QStringLiteral("/usr/bin/x")} + arguments, "/data/folder/");
        QCOMPARE(line.exitNow.value_or(-1), exitNow);
        QCOMPARE(line.command ? int(*line.command) : -1, command);
        const std::string* named = line.quoteHosts.BaseUrlOf(engine::FirstService());
        QCOMPARE(QString::fromStdString(named ? *named : std::string()), baseUrl);
        QCOMPARE(line.quoteHosts.heldToNamed, named != nullptr);
        // Kept for a start at login exactly as given.
        QCOMPARE(line.arguments, arguments);
        const QString& text = exitNow > 0 ? line.error : line.output;
        QVERIFY2(text.contains(printed), qPrintable(text));
        QVERIFY((exitNow > 0 ? line.output : line.error).isEmpty());
    }

    // The second service's host is taken as given, beside the first's or alone.
    void aSecondQuoteHost()
    {
        const app::CommandLine line = app::ParseCommandLine(
            {QStringLiteral("x"), QStringLiteral("--second-quote-host"), QStringLiteral("127.0.0.2:8771")}, "/");
        QVERIFY(!line.exitNow);
        const std::string* second = line.quoteHosts.BaseUrlOf(engine::SecondService());
        QVERIFY(second);
        QCOMPARE(*second, engine::QuoteBaseUrlFor(engine::SecondService(), "127.0.0.2:8771"));
        QVERIFY(!line.quoteHosts.BaseUrlOf(engine::FirstService()));
        QVERIFY(!line.quoteHosts.heldToNamed);
    }

    // Every command of the table is an option of that word, its label in its help line.
    void everyCommandIsAnOption()
    {
        const QString help = app::ParseCommandLine({QStringLiteral("x"), QStringLiteral("--help")}, "/").output;
        std::set<std::string_view> words;
        for (const platform::CommandRow& row : platform::Commands) {
            QVERIFY(words.insert(row.word).second);
            QCOMPARE(platform::CommandNamed(row.word), std::optional<Command>(row.command));
            QCOMPARE(platform::CommandWord(row.command), row.word);
            const QString word = QString::fromLatin1(row.word.data(), qsizetype(row.word.size()));
            const auto parsed = app::ParseCommandLine({QStringLiteral("x"), QStringLiteral("--") + word}, "/");
            QCOMPARE(parsed.command, std::optional<Command>(row.command));
            if (const auto label = ui::WordsOf(row.command).label; !label.empty()) {
                const QRegularExpression line(QStringLiteral("\\n *--%1 +\"%2\": ").arg(word, QString::fromUtf8(label.data(), qsizetype(label.size()))));
                QVERIFY2(line.match(help).hasMatch(), qPrintable(help));
            }
        }
        QCOMPARE(words.size(), size_t(5));
    }

    // The help fits a terminal of 80 columns, a Chinese character taking two.
    void helpFitsEightyColumns()
    {
        const QString help = app::ParseCommandLine({QStringLiteral("x"), QStringLiteral("--help")}, "/").output;
        for (const QString& line : help.split(QLatin1Char('\n'))) {
            int columns = 0;
            for (const QChar c : line)
                columns += c.unicode() >= 0x2E80 ? 2 : 1;
            QVERIFY2(columns <= 80, qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
