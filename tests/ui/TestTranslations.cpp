// The English translation against the sources: every text the sources word has a finished English
// translation, free of Chinese, with the same placeholders; and the .ts file holds exactly the
// texts the sources have now. A text added without its translation fails here, by its words.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

namespace {

// One entry of a .ts file. Its source text is not stored here, because it is already part of the
// key under which ReadTs files the entry.
struct Message
{
    QString translation;
    bool unfinished = false;
};

// The messages of a .ts file by "context | source".
std::map<QString, Message> ReadTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    std::map<QString, Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    // atEnd() also turns true on a parse error, so a damaged file ends the loop early and only the
    // hasError() check below tells it from a complete one.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The name comes once per context, so it stays in force for each message that follows
            // until the next name element.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            Message message;
            // The attributes belong to the start tag and have to be read before readElementText(),
            // which moves the reader on to the end tag.
            message.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished")
                || xml.attributes().value(QLatin1String("type")) == QLatin1String("obsolete")
                || xml.attributes().value(QLatin1String("type")) == QLatin1String("vanished");
            message.translation = xml.readElementText();
            // Messages with the same context and source share one key, so the last one read wins.
            messages[context + QStringLiteral(" | ") + source] = message;
        }
    }
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

bool HasHan(const QString& text)
{
    // UCS-4 joins surrogate pairs, so a Han character outside the basic plane is tested as one
    // code point.
    for (const char32_t c : text.toUcs4())
        if (QChar::script(c) == QChar::Script_Han)
            return true;
    return false;
}

// As a set, order and repetition don't count: "%2 of %1, %1" gives {%1, %2}. The digits are
// matched greedily, so "%10" is not taken for "%1".
QSet<QString> Placeholders(const QString& text)
{
    QSet<QString> found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextHasAFinishedEnglishTranslation()
    {
        const auto messages = ReadTs(QStringLiteral(VARNEX_TS_FILE));
        // Without this an empty file would pass, since the loop would have nothing to fault.
        QVERIFY(!messages.empty());
        QStringList faults;
        for (const auto& [text, message] : messages) {
            if (message.unfinished || message.translation.isEmpty())
                faults << QStringLiteral("no finished translation: %1").arg(text);
            else if (HasHan(message.translation))
                faults << QStringLiteral("Chinese in the English: %1 -> %2").arg(text, message.translation);
            else if (Placeholders(message.translation) != Placeholders(text.section(QStringLiteral(" | "), 1)))
                faults << QStringLiteral("placeholders differ: %1 -> %2").arg(text, message.translation);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // lupdate over the sources as they are now finds exactly the texts the .ts holds.
    void theTranslationsFileIsUpToDateWithTheSources()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString fresh = temp.filePath(QStringLiteral("fresh.ts"));
        QStringList arguments {QStringLiteral("-I"), QStringLiteral(VARNEX_SOURCE_DIR)};
        // The options arrive as one string and are cut at each blank, so a single option can't
        // contain one.
        arguments << QStringLiteral(VARNEX_LUPDATE_OPTIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        arguments << QStringLiteral(VARNEX_SOURCE_DIR "/ui") << QStringLiteral(VARNEX_SOURCE_DIR "/app")
                  << QStringLiteral("-ts") << fresh;
        QProcess lupdate;
        lupdate.start(QStringLiteral(VARNEX_LUPDATE), arguments);
        // This is also false when the program could not be started, not only after two minutes
        // without an end.
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());
        // Only the keys of the two maps are compared; fresh entries have no translations to look
        // at.
        const auto inSources = ReadTs(fresh);
        const auto inFile = ReadTs(QStringLiteral(VARNEX_TS_FILE));
        QStringList faults;
        for (const auto& [text, message] : inSources)
            if (!inFile.count(text))
                faults << QStringLiteral("in the sources, not in the translations: %1").arg(text);
        for (const auto& [text, message] : inFile)
            if (!inSources.count(text))
                faults << QStringLiteral("in the translations, no longer in the sources: %1").arg(text);
        // Added only to an existing fault, as the hint alone would make the list non-empty and
        // fail the test.
        if (!faults.isEmpty())
            faults << QStringLiteral("(ninja varnex_ui_lupdate brings the .ts up to date; then translate what is new)");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "TestTranslations.moc"
