// The price history over a run: loaded, journalled, written once; a run that died taken in.

#include "GatedGet.h"
#include "TempDir.h"

#include "base/FileSystem.h"
#include "control/HistoryKeeper.h"
#include "engine/HistoryJournal.h"
#include "engine/QuoteRefresh.h"

#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace varnex;
using varnex::testing::TempDir;

namespace {

// A keeper with its reports recorded.
struct Keeper
{
    explicit Keeper(const TempDir& dir)
        : Keeper(dir.Path())
    {
    }
    explicit Keeper(const std::string& directory)
        : keeper(engine::DataFiles(directory))
    {
        QObject::connect(&keeper, &control::HistoryKeeper::ErrorReported, [this](const QString& m) { reports << m; });
    }
    // A refresh of the two default codes at this price, applied and journalled as the feed does it.
    void Refresh(const std::string& price)
    {
        const auto outcome = engine::ApplyQuoteReply(
            keeper.History(), varnex::testing::QuoteBodyFor("http://q/list=sh000001,sz399001", price), '.');
        keeper.Record(outcome.changes);
    }

    control::HistoryKeeper keeper;
    QStringList reports;
};

// The journal's whole records as the file holds them now.
std::vector<engine::HistoryChanges> JournalRecords(const TempDir& dir)
{
    const auto contents = engine::ReadJournal(dir.Read("price.journal"));
    return contents ? contents->records : std::vector<engine::HistoryChanges>{};
}

// Hard links keep a file's identity: the state a killed run leaves, kept while the run goes on.
void LinkAside(const TempDir& from, const TempDir& to, const char* name)
{
    QVERIFY(::link(from.File(name).c_str(), to.File(name).c_str()) == 0);
}

const QByteArray TwoStocks("9.50\r\nquote_sh000001=\"N\r\n");

} // namespace

class TestHistoryKeeper : public QObject
{
    Q_OBJECT

private slots:
    void historyIsLoadedAndWrittenOnce()
    {
        TempDir dir;
        dir.Write("price.txt", TwoStocks.toStdString());
        {
            Keeper k(dir);
            k.keeper.Load();
            QCOMPARE(k.keeper.History().Count(), 2);
            k.Refresh("11.00");
            k.keeper.SaveOnce();
            QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")),
                     QByteArray("9.50\r\n11.00\r\nquote_sh000001=\"N\r\n11.00\r\nquote_sz399001=\"N\r\n"));
            dir.Write("price.txt", "changed by someone else\r\n");
            k.keeper.SaveOnce();
        } // destroying it after the save writes nothing again
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("changed by someone else\r\n"));
        {
            Keeper k(dir);
            k.Refresh("11.00");
        } // never loaded, never saved: destruction writes it
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")),
                 QByteArray("11.00\r\nquote_sh000001=\"N\r\n11.00\r\nquote_sz399001=\"N\r\n"));
    }

    void unreadableHistoryIsReportedAndNeverOverwritten()
    {
        TempDir dir;
        // Exists and opens, but every read fails.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("price.txt"))));
        QStringList reports;
        {
            Keeper k(dir);
            k.keeper.Load();
            k.Refresh("11.00");
            QTRY_COMPARE(JournalRecords(dir).size(), size_t(1)); // written on a thread of its own
            k.keeper.SaveOnce();
            reports = k.reports;
        }
        // The unreadable file, nothing about the journal, which stays for the next run.
        QCOMPARE(reports, QStringList{QStringLiteral("Cannot open file \"%1\". Input/output error")
                                          .arg(QString::fromStdString(dir.File("price.txt")))});
        QVERIFY(QFileInfo(QString::fromStdString(dir.File("price.txt"))).isSymLink());
        QCOMPARE(JournalRecords(dir).size(), size_t(1));
    }

    void aRunThatDiesIsTakenInAtTheNextStart()
    {
        TempDir dir;
        TempDir crashed;
        dir.Write("price.txt", TwoStocks.toStdString());
        dir.Write(".price.txt.saving-AbC123", "left by a killed save");
        {
            Keeper k(dir);
            k.keeper.Load();
            QVERIFY(!dir.Exists(".price.txt.saving-AbC123"));
            k.Refresh("11.00");
            k.Refresh("12.00");
            QTRY_COMPARE(JournalRecords(dir).size(), size_t(2)); // written on a thread of its own
            // What a SIGKILL now would leave: "price.txt" as loaded, the journal as written.
            LinkAside(dir, crashed, "price.txt");
            LinkAside(dir, crashed, "price.journal");
            k.keeper.SaveOnce();
            QVERIFY(k.reports.isEmpty());
        }
        // The clean exit wrote it all and left no journal.
        const QByteArray complete("9.50\r\n11.00\r\n12.00\r\nquote_sh000001=\"N\r\n11.00\r\n12.00\r\nquote_sz399001=\"N\r\n");
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), complete);
        QVERIFY(!dir.Exists("price.journal"));

        // The run that died: its start takes the journal in and writes "price.txt" at once, with a
        // fresh journal over it.
        QCOMPARE(QByteArray::fromStdString(crashed.Read("price.txt")), TwoStocks);
        crashed.Write("price.journal", crashed.Read("price.journal") + "\x21\x00\x00"); // a torn append
        Keeper k(crashed);
        k.keeper.Load();
        QCOMPARE(QByteArray::fromStdString(crashed.Read("price.txt")), complete);
        QCOMPARE(JournalRecords(crashed).size(), size_t(0));
        QVERIFY(k.reports.isEmpty());
    }

    void aJournalOfAnotherVersionIsDropped()
    {
        TempDir dir;
        dir.Write("price.txt", "1\r\nk\r\n");
        // Written over a "price.txt" that was replaced since: its run ended after the save.
        dir.Write("price.journal", engine::JournalHeader("0:0:0:0") + engine::JournalRecord({{"k", "2"}}));
        Keeper k(dir);
        k.keeper.Load();
        QCOMPARE(k.keeper.History().Count(), 2);
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("1\r\nk\r\n"));
        QCOMPARE(JournalRecords(dir).size(), size_t(0));
    }

    void withoutAJournalItSavesAtExitAndSaysSoOnce()
    {
        TempDir dir;
        QVERIFY(::mkdir(dir.File("price.journal").c_str(), 0700) == 0); // no file can be made there
        {
            Keeper k(dir);
            k.keeper.Load();
            for (int i = 1; i <= 4; ++i)
                k.Refresh(std::to_string(10 + i) + ".00");
            QCOMPARE(k.reports.size(), 1);
            QVERIFY2(k.reports[0].startsWith(QStringLiteral("Cannot create file \"%1\".").arg(QString::fromStdString(dir.File("price.journal")))),
                     qPrintable(k.reports[0]));
            QVERIFY(k.reports[0].endsWith(QStringLiteral("written to \"price.txt\" when it ends")));
            k.keeper.SaveOnce();
            QCOMPARE(k.reports.size(), 1);
        }
        const std::string saved = dir.Read("price.txt");
        QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 10L); // four prices and a key, for each code
    }

    // A run that recorded nothing (offline all along) leaves "price.txt" as it was, so the time
    // the next start shows for the recorded prices stays the time they were recorded.
    void aRunThatRecordedNothingWritesNothing()
    {
        TempDir dir;
        dir.Write("price.txt", TwoStocks.toStdString());
        const auto identity = base::fs::FileIdentity(dir.File("price.txt"));
        const auto modified = base::fs::ModifiedSeconds(dir.File("price.txt"));
        {
            Keeper k(dir);
            k.keeper.Load();
            k.keeper.SaveOnce();
            QVERIFY(k.reports.isEmpty());
        }
        QCOMPARE(base::fs::FileIdentity(dir.File("price.txt")), identity);
        QCOMPARE(base::fs::ModifiedSeconds(dir.File("price.txt")), modified);
        QVERIFY(!dir.Exists("price.journal"));
    }

    // The recorded prices are as old as the newer of "price.txt" and the journal of a run that
    // died: either may be the later one.
    void theRecordedTimeIsTheNewerFilesTime()
    {
        for (const bool journalNewer : {true, false}) {
            TempDir dir;
            dir.Write("price.txt", TwoStocks.toStdString());
            dir.Write("price.journal", "not a journal of this file\r\n");
            const timespec older[2] = {{1797404405, 0}, {1797404405, 0}};
            const timespec newer[2] = {{1797408005, 0}, {1797408005, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, dir.File("price.txt").c_str(), journalNewer ? older : newer, 0), 0);
            QCOMPARE(::utimensat(AT_FDCWD, dir.File("price.journal").c_str(), journalNewer ? newer : older, 0), 0);
            Keeper k(dir);
            k.keeper.Load();
            QVERIFY(k.keeper.RecordedBy());
            QCOMPARE(k.keeper.RecordedBy()->time_since_epoch().count(), 1797408005);
        }
    }

    void aFailedSaveIsReported()
    {
        TempDir dir;
        Keeper k(dir.File("missing-folder/"));
        k.Refresh("11.00");
        k.keeper.SaveOnce();
        const QStringList& reports = k.reports;
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].startsWith(QStringLiteral("Cannot create file \"%1").arg(QString::fromStdString(dir.File("missing-folder/price.txt")))));
        QVERIFY(reports[0].endsWith(QStringLiteral("No such file or directory")));
    }
};

QTEST_GUILESS_MAIN(TestHistoryKeeper)
#include "TestHistoryKeeper.moc"
