#include "base/ProgramInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace varnex::base {

QString ProgramTitleFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const auto dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name.left(127);
}

QString ProgramTitle()
{
    return ProgramTitleFor(QCoreApplication::applicationFilePath());
}

char DecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (!point.isEmpty() && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

} // namespace varnex::base
