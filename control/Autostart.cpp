#include "control/Autostart.h"

#include "base/ProgramInfo.h"
#include "varnex/BuildConfig.h"

#include "engine/DataFiles.h"
#include "engine/Errors.h"
#include "base/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnex::control {

namespace {

// Characters that make an argument need quoting in an Exec value.
bool NeedsQuoting(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

QString ExecArgument(QString argument)
{
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!NeedsQuoting(argument))
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString DesktopExecValue(const QStringList& command)
{
    QStringList arguments;
    for (const QString& argument : command)
        arguments << ExecArgument(argument);
    QString value = arguments.join(QLatin1Char(' '));
    // The desktop file's own string escapes, applied on top of the quoting.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

Autostart::Autostart(QString entryPath, QStringList command)
    : m_entryPath(std::move(entryPath))
    , m_command(std::move(command))
{
}

QString Autostart::EntryPathFor(const QString& desktopId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + desktopId + QStringLiteral(".desktop");
}

bool Autostart::IsOn() const
{
    return QFileInfo(m_entryPath).isFile();
}

void Autostart::Set(bool on) const
{
    const std::string path = QFile::encodeName(m_entryPath).toStdString();
    if (!on) {
        base::fs::RemoveFile(path);
        return;
    }
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw engine::CreateFileError(path, ENOENT);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Comment=Starts the stock ticker at login\n"
                                         "Exec=%2\n"
                                         "TryExec=%3\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(base::TextOf(config::ProgramName), DesktopExecValue(m_command),
                                   // Once the program is removed, a login runs nothing.
                                   QString(m_command.value(0)).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
    const QByteArray bytes = entry.toUtf8();
    base::fs::WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace varnex::control
