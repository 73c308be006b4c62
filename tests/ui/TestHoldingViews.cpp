// The "持仓" tab's hint: each line that does not read names its token at fault, each lot of a code
// not in the code list says so; the first hints in full, the others counted.

#include "ui/HoldingViews.h"

#include "engine/Holdings.h"

#include <QtTest>

#include <random>

using namespace varnex;

// Checks the hint text that ui::HoldingHints builds from a holdings text, a code list and a limit
// on the hints written out. A table of rows fixes the exact wording for single faults, for the
// numbering of lines and for the count that closes a long list. A seeded random test then compares
// the same function with ui::LineHints, fed from engine::ReadHoldingLines, so both ways must agree
// on which lines get a hint and where the list is cut off.
class TestHoldingViews : public QObject
{
    Q_OBJECT

private slots:
    void hintsNameEachLineAtFault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("hints");
        // The stock rows share this list. The fund rows pass of110022 as their own list instead,
        // so that a well-formed fund line gives no hint at all.
        const QString codes = QStringLiteral("sh600000\nhk00700");
        // An empty line, a comment and a code in capitals with a date pass without a hint. The
        // expected QString() is null, but it compares equal to an empty string, so it fits
        // whatever join() gives for no hints.
        QTest::newRow("none") << QStringLiteral("sh600000 1000 10.00\n\n# hk00700 x\nHK00700 200 390.5 2026-12-16")
                              << codes << QString();
        QTest::newRow("code") << QStringLiteral("sh60000 100 10") << codes
                              << QStringLiteral("第 1 行：\"sh60000\" 不是可用的代码");
        QTest::newRow("no shares") << QStringLiteral("sh600000") << codes << QStringLiteral("第 1 行：缺少股数");
        QTest::newRow("shares") << QStringLiteral("sh600000 1.5 10") << codes
                                << QStringLiteral("第 1 行：\"1.5\" 不是大于零、至多 10 位的整数股数");
        QTest::newRow("fund shares") << QStringLiteral("of110022 1000.505 2.754") << QStringLiteral("of110022")
                                     << QStringLiteral("第 1 行：\"1000.505\" 不是大于零、至多 8 位整数和 2 位小数的基金份额");
        QTest::newRow("no fund shares") << QStringLiteral("of110022") << QStringLiteral("of110022")
                                        << QStringLiteral("第 1 行：缺少份额");
        QTest::newRow("fund shares with two decimals") << QStringLiteral("of110022 1000.50 2.754") << QStringLiteral("of110022")
                                                       << QString();
        QTest::newRow("no cost") << QStringLiteral("sh600000 100") << codes << QStringLiteral("第 1 行：缺少成本价");
        QTest::newRow("cost") << QStringLiteral("sh600000 100 10,5") << codes
                              << QStringLiteral("第 1 行：\"10,5\" 不是大于零、至多 10 位整数和 4 位小数的成本价");
        QTest::newRow("date") << QStringLiteral("sh600000 100 10 2026-02-30") << codes
                              << QStringLiteral("第 1 行：\"2026-02-30\" 不是买入日期（如 2026-12-16）");
        QTest::newRow("extra") << QStringLiteral("sh600000 100 10 2026-12-16 sell soon") << codes
                               << QStringLiteral("第 1 行：多余的 \"sell soon\"");
        // The third line is at fault and the fourth reads well but is not listed. Hints follow the
        // order of the lines, and the code appears as sz000001 although the text has it in
        // capitals.
        QTest::newRow("not listed") << QStringLiteral(
            "sh600000 1000 10.00\nhk00700 200 390.5\nsh600000 0 1\nSZ000001 100 10")
                                    << codes
                                    << QStringLiteral("第 3 行：\"0\" 不是大于零、至多 10 位的整数股数\n"
                                                      "第 4 行：sz000001 不在代码列表中，没有行情可算");
        // Numbered as the file is: a byte-order mark, CR LF and lone CR breaks, full-width digits.
        QTest::newRow("numbered as read")
            << QString::fromUtf8(
                   "\xEF\xBB\xBF# mine\r\n\r\nsz000001 \xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x90 11.5\rsh600000 x 1")
            << codes
            << QStringLiteral(
                   "第 3 行：sz000001 不在代码列表中，没有行情可算\n第 4 行：\"x\" 不是大于零、至多 10 位的整数股数");
        // Seven lines, of which the fifth is listed, make six hints. With the limit of 4 the first
        // four are written out and the last two become the 2 in the closing line. sz000001 is
        // named again for the fourth line, so a repeated code is not folded into one hint.
        QTest::newRow("counted")
            << QStringLiteral("sz000001 1 1\nx\nsz000002 1 1\nsz000001 2 2\nsh600000 1 1\nsz000001 3 3\ny") << codes
            << QStringLiteral("第 1 行：sz000001 不在代码列表中，没有行情可算\n第 2 行：\"x\" 不是可用的代码\n"
                              "第 3 行：sz000002 不在代码列表中，没有行情可算\n"
                              "第 4 行：sz000001 不在代码列表中，没有行情可算\n……（另有 2 处）");
    }

    void hintsNameEachLineAtFault()
    {
        QFETCH(QString, text);
        QFETCH(QString, codes);
        QFETCH(QString, hints);
        QCOMPARE(ui::HoldingHints(text, codes, 4).join(QLatin1Char('\n')), hints);
    }

    // Seeded random files of lots, blank lines and comments, codes listed or not and in either case:
    // the hints are those of the lines read whole by the file's reader, however many are shown.
    void hintsAreThoseOfEveryLineRead()
    {
        const char* const codes[] = {"sh600000", "SZ000001", "hk00700", "gb_aapl", "sh600519", "bj920001"};
        // The fixed seed gives the same 300 files on each run, so a failing round can be repeated.
        std::mt19937_64 random(20261216);
        for (int round = 0; round < 300; ++round) {
            QStringList lines;
            // The count is drawn once, in the loop's initialiser; drawn in the condition it would
            // move the end at each pass. It runs from 0 to 59, so an empty file is possible.
            for (int line = 0, count = static_cast<int>(random() % 60); line < count; ++line) {
                switch (random() % 5) {
                case 0:
                    lines << QString();
                    break;
                case 1:
                    lines << QStringLiteral("# %1").arg(codes[random() % 6]);
                    break;
                default:
                    // Shares run from 1 to 1000 and costs from 0.5 to 99.5, so neither is zero.
                    lines << QStringLiteral(" %1 %2 %3.5")
                                 .arg(codes[random() % 6])
                                 .arg(1 + random() % 1000)
                                 .arg(random() % 100);
                }
            }
            const QString text = lines.join(QLatin1Char('\n'));
            QStringList listed;
            for (const char* code : codes)
                if (random() % 2)
                    listed << QString::fromLatin1(code).toLower();
            const QString codeText = listed.join(QLatin1Char('\n'));
            const int most = static_cast<int>(1 + random() % 6);
            const QByteArray bytes = text.toLocal8Bit();
            // The string_view points into bytes, which is why that is a named variable that
            // outlives the call. The first lambda gives null for a line without a lot; the second
            // answers "fault", a wording that would break the comparison if a generated line did
            // not read.
            const QStringList read = ui::LineHints(
                engine::ReadHoldingLines(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
                codeText, most, QStringLiteral("没有行情可算"),
                [](const engine::HoldingLine& line) { return line.item ? &line.item->code : nullptr; },
                [](const engine::HoldingLine&) { return QStringLiteral("fault"); });
            QCOMPARE(ui::HoldingHints(text, codeText, most), read);
        }
    }
};

QTEST_GUILESS_MAIN(TestHoldingViews)
#include "TestHoldingViews.moc"
