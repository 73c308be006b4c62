#include "app/CommandLine.h"

#include "engine/QuoteRefresh.h"
#include "engine/Text.h"
#include "net/HttpClient.h"
#include "base/ProgramInfo.h"
#include "ui/CommandWords.h"
#include "varnex/BuildConfig.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace varnex::app {

namespace {

constexpr const char* DataFilesHelp =
    "Data files (code.txt, setting.txt, price.txt, alert.txt, holding.txt, place.txt)\n"
    "live beside the program when its folder can be written and is not a system\n"
    "program folder such as /usr/bin (a build tree, an unpacked copy); otherwise, as\n"
    "when installed, in $XDG_DATA_HOME/%1 (by default ~/.local/share/%1).\n";

constexpr int HelpColumns = 80;

// How many terminal columns a text takes.
int ColumnsOf(const QString& text)
{
    int columns = 0;
    for (const char32_t c : text.toUcs4())
        columns += engine::IsWideCharacter(c) ? 2 : 1;
    return columns;
}

// Lines wider than a terminal broken at a blank, the rest under the description column (the
// toolkit wraps by characters, and the menu's words are two columns each).
QString FitToColumns(const QString& help)
{
    QStringList fitted;
    for (QString line : help.split(QLatin1Char('\n'))) {
        const qsizetype gap = line.indexOf(QLatin1String("  "), line.indexOf(QLatin1String("--")));
        qsizetype indent = 0;
        if (line.startsWith(QLatin1Char(' ')) && gap > 0) {
            indent = gap;
            while (indent < line.size() && line[indent] == QLatin1Char(' '))
                ++indent;
        }
        while (ColumnsOf(line) > HelpColumns) {
            qsizetype cut = line.size();
            while (cut > indent && (line[cut - 1] != QLatin1Char(' ') || ColumnsOf(line.left(cut - 1)) > HelpColumns))
                --cut;
            if (cut <= indent)
                break; // no blank to break at
            fitted << line.left(cut - 1);
            line = QString(indent, QLatin1Char(' ')) + line.mid(cut);
        }
        fitted << line;
    }
    return fitted.join(QLatin1Char('\n'));
}

// Every option the program takes, on one parser.
struct Options
{
    Options();

    QCommandLineParser parser;
    const QCommandLineOption help;
    const QCommandLineOption version;
    const QCommandLineOption quoteHost;
    const QCommandLineOption secondQuoteHost;
    std::vector<std::pair<platform::Command, QCommandLineOption>> commands;
};

Options::Options()
    : help(parser.addHelpOption())
    , version(parser.addVersionOption())
    , quoteHost(QStringLiteral("quote-host"),
                QStringLiteral("The quote service to ask for this run, instead of the built-in one (%1).")
                    .arg(base::TextOf(config::QuoteHost)),
                QStringLiteral("HOST[:PORT]"))
    , secondQuoteHost(
          QStringLiteral("second-quote-host"),
          QStringLiteral("The quote service to ask while the first one fails, instead of the built-in one (%1). "
                         "With --quote-host alone this run asks that one host only.")
              .arg(base::TextOf(config::SecondQuoteHost)),
          QStringLiteral("HOST[:PORT]"))
{
    parser.setApplicationDescription(base::TextOf(config::ProgramName)
                                     + QStringLiteral(": a tiny desktop stock ticker."));
    parser.addOption(quoteHost);
    parser.addOption(secondQuoteHost);
    for (const platform::CommandRow& row : platform::Commands) {
        // The menu's words first, where the menu has the command.
        const ui::CommandWords& words = ui::WordsOf(row.command);
        QString text = base::TextOf(words.help);
        if (!words.label.empty())
            text = QStringLiteral("\"%1\": ").arg(base::TextOf(words.label)) + text;
        commands.emplace_back(row.command, QCommandLineOption(base::TextOf(row.word), text));
        parser.addOption(commands.back().second);
    }
}

QString HelpText(const QCommandLineParser& parser, const QString& program, const std::string& dataFolder)
{
    // The usage line names the program as it is installed, with or without an application object.
    return FitToColumns(parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: [^\n]*? \\[options\\]")),
                                                  QStringLiteral("Usage: %1 [options]").arg(program))
                        + QLatin1Char('\n') + QString::fromLatin1(DataFilesHelp).arg(program))
        + QStringLiteral("This copy uses: %1\n").arg(QString::fromStdString(dataFolder));
}

// The command for the running copy, if one is given; false, with the error, for more than one.
bool ReadCommand(const Options& options, const QString& program, CommandLine& line)
{
    for (const auto& [command, option] : options.commands) {
        if (!options.parser.isSet(option))
            continue;
        if (line.command) {
            line.error = QStringLiteral("%1: one command at a time\n").arg(program);
            line.command.reset();
            return false;
        }
        line.command = command;
    }
    return true;
}

// Each service's host option, checked alike; false, with the error, for one that is no host. A run
// that names the first service's host alone asks that one host only.
bool ReadHosts(const Options& options, const QString& program, CommandLine& line)
{
    const std::pair<const QCommandLineOption*, const engine::QuoteService*> hostOptions[]
        = {{&options.quoteHost, &engine::FirstService()}, {&options.secondQuoteHost, &engine::SecondService()}};
    for (const auto& [option, service] : hostOptions) {
        if (!options.parser.isSet(*option))
            continue;
        const std::string given = options.parser.value(*option).toStdString();
        if (!net::ReadHostAndPort(given)) {
            line.error = QStringLiteral("%1: --%2 must be HOST[:PORT], got '%3'\n")
                             .arg(program, option->names().front(), options.parser.value(*option));
            return false;
        }
        line.quoteHosts.baseUrls.emplace_back(service, engine::QuoteBaseUrlFor(*service, given));
    }
    line.quoteHosts.heldToNamed
        = line.quoteHosts.baseUrls.size() == 1 && line.quoteHosts.BaseUrlOf(engine::FirstService());
    return true;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const std::string& dataFolder)
{
    const QString program = base::TextOf(config::ExecutableName);
    Options options;
    CommandLine line;
    line.arguments = arguments.mid(1);
    if (!options.parser.parse(arguments)) {
        line.error = QStringLiteral("%1: %2\n").arg(program, options.parser.errorText());
        line.exitNow = 2;
    } else if (options.parser.isSet(options.help)) {
        line.output = HelpText(options.parser, program, dataFolder);
        line.exitNow = 0;
    } else if (options.parser.isSet(options.version)) {
        line.output = QStringLiteral("%1 %2\n").arg(program, base::TextOf(config::Version));
        line.exitNow = 0;
    } else if (!ReadCommand(options, program, line) || !ReadHosts(options, program, line)) {
        line.exitNow = 2;
    }
    return line;
}

} // namespace varnex::app
