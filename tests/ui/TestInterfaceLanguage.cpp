// Which language the interface speaks, and the names it shows in English.

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MarketWords.h"
#include "ui/StatusText.h"

#include <QtTest>

using namespace varnex;
using engine::LanguageChoice;

// Tests how the interface language is decided and what changes with it. ui::SpeaksEnglish is
// checked as a plain function of the setting and the system's list of languages.
// ui::InterfaceLanguage is then switched to and fro while one quote line, read from a reply by
// engine::ApplyQuoteReply, is named again after each switch. The macro makes LanguageChoice known
// to Qt's meta-type system, so that it can be a column of test data.
Q_DECLARE_METATYPE(LanguageChoice)

class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Following the system, the first interface language decides; the setting decides alone.
    void speaksEnglish_data()
    {
        QTest::addColumn<LanguageChoice>("choice");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<bool>("english");
        const auto follow = LanguageChoice::FollowSystem;
        QTest::newRow("en-US") << follow << QStringList {"en-US", "en"} << true;
        QTest::newRow("en") << follow << QStringList {"en"} << true;
        QTest::newRow("en-GB before zh") << follow << QStringList {"en-GB", "zh-CN"} << true;
        QTest::newRow("zh before en") << follow << QStringList {"zh-CN", "en-US"} << false;
        QTest::newRow("zh-CN") << follow << QStringList {"zh-CN"} << false;
        QTest::newRow("zh-TW") << follow << QStringList {"zh-TW"} << false;
        QTest::newRow("C") << follow << QStringList {"C"} << false;
        // English in second place does not count: the first entry is German, so the answer is
        // false.
        QTest::newRow("de") << follow << QStringList {"de-DE", "en-US"} << false;
        // An empty list has no first entry to look at; the answer has to be false without reading
        // one.
        QTest::newRow("none") << follow << QStringList {} << false;
        QTest::newRow("chosen Chinese") << LanguageChoice::Chinese << QStringList {"en-US"} << false;
        QTest::newRow("chosen English") << LanguageChoice::English << QStringList {"zh-CN"} << true;
        QTest::newRow("chosen English under C") << LanguageChoice::English << QStringList {"C"} << true;
    }

    void speaksEnglish()
    {
        QFETCH(LanguageChoice, choice);
        QFETCH(QStringList, uiLanguages);
        QFETCH(bool, english);
        QCOMPARE(ui::SpeaksEnglish(choice, uiLanguages), english);
    }

    // The translation is installed and removed as chosen: the words, and a Hong Kong stock's name
    // as its line gives it in English.
    void theEnglishTranslationComesAndGoes()
    {
        engine::PriceHistory history;
        // The Chinese name arrives in bytes that are not UTF-8, while chineseName below holds it
        // in UTF-8. The comparisons of StockName therefore cover the conversion as well as the
        // choice of name.
        const auto outcome = engine::ApplyQuoteReply(
            history,
            "var "
            "hq_str_hk00700=\"TENCENT,\xCC\xDA\xD1\xB6\xBF\xD8\xB9\xC9,387.000,393.800,391.200,378.400,381.800,-12.000,"
            "-3.047,381.60001,381.79999,18290542349,47806497,0.000,0.000,656.353,378.400,2026/10/22,14:29\";\n",
            '.', {"hk00700"});
        // QCOMPARE leaves the function when it fails, so front() is not called on an empty list.
        QCOMPARE(outcome.lines.size(), size_t(1));
        const engine::QuoteLine& line = outcome.lines.front();
        QCOMPARE(line.englishName, std::string("TENCENT"));
        const QString chineseName = QString::fromUtf8("\xE8\x85\xBE\xE8\xAE\xAF\xE6\x8E\xA7\xE8\x82\xA1");

        ui::InterfaceLanguage language(LanguageChoice::Chinese);
        QVERIFY(!language.English());
        // Words() tests false while Chinese is in force and true once English is chosen.
        QVERIFY(!language.Words());
        QCOMPARE(ui::StockName(line), chineseName);
        QCOMPARE(ui::ClockName(engine::ChinaMarket()),
                 QString::fromUtf8("\xE5\x8C\x97\xE4\xBA\xAC\xE6\x97\xB6\xE9\x97\xB4")); // 北京时间

        language.Choose(LanguageChoice::English);
        QVERIFY(language.English());
        QVERIFY(language.Words());
        QCOMPARE(ui::StockName(line), QStringLiteral("TENCENT"));
        QCOMPARE(ui::StockTitle(line), QStringLiteral("TENCENT hk00700"));
        QCOMPARE(ui::ClockName(engine::ChinaMarket()), QStringLiteral("Beijing time"));

        // The way back has to undo the switch completely: a translation left in place would still
        // show TENCENT here.
        language.Choose(LanguageChoice::Chinese);
        QCOMPARE(ui::StockName(line), chineseName);
        QCOMPARE(ui::ClockName(engine::ChinaMarket()),
                 QString::fromUtf8("\xE5\x8C\x97\xE4\xBA\xAC\xE6\x97\xB6\xE9\x97\xB4"));
        // A line without an English name keeps its own in English too.
        engine::QuoteLine plain = line;
        // Only the copy loses its English name. With English in force StockName then has to fall
        // back to the Chinese one instead of showing nothing.
        plain.englishName.clear();
        language.Choose(LanguageChoice::English);
        QCOMPARE(ui::StockName(plain), chineseName);
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "TestInterfaceLanguage.moc"
