#pragma once

#include <QString>
#include <QStringList>

namespace varnex::control {

// The XDG autostart entry that starts the ticker at login: the file exists or it does not.
class Autostart
{
public:
    // entryPath: the .desktop file; command: the program and its options, as they are to run.
    Autostart(QString entryPath, QStringList command);

    // $XDG_CONFIG_HOME/autostart/<id>.desktop, ~/.config/autostart when that is unset.
    static QString EntryPathFor(const QString& desktopId);

    bool IsOn() const;
    // Writes or removes the entry; throws EngineError ("Cannot create file ...") on failure.
    void Set(bool on) const;

private:
    QString m_entryPath;
    QStringList m_command;
};

// An Exec value for a desktop entry: each argument quoted where the desktop entry rules ask for it,
// '%' doubled, and the whole escaped as a desktop file's string value.
QString DesktopExecValue(const QStringList& command);

} // namespace varnex::control
