#pragma once

#include "control/AlertWatcher.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace varnex::platform {
class DesktopNotifications;
}

namespace varnex::ui {

class SettingsDialog;
class TickerWindow;
class TrayIcon;

// The "提醒" tab: a plain editor of "alert.txt", and under it a hint naming each line that does
// not read (and which token is wrong) and each rule whose stock is not in the code list.
class AlertEditor : public QWidget
{
    Q_OBJECT
public:
    explicit AlertEditor(QWidget* parent = nullptr);

    // The file's bytes into the editor, and back: each line ending in CR LF, every line that reads
    // as it did kept byte for byte (a comment in another encoding included).
    void SetText(const QByteArray& text);
    QByteArray Text() const;
    // True once the person has changed the text since it was set: only then is it saved.
    bool Edited() const { return m_edited; }
    // The code list as the dialog's editor holds it now.
    void SetCodes(const QString& codeText);

private:
    void UpdateHint();

    QPlainTextEdit* m_edit;
    QLabel* m_hint;
    QString m_codes;
    bool m_setting = false;
    bool m_edited = false;
    // The lines as set, as shown and as their bytes.
    QList<QPair<QString, QByteArray>> m_setLines;
};

// The hint's lines for the rules' text and the code list's text.
QStringList AlertHints(const QString& rules, const QString& codes);

// How a fired alert reaches the user: a desktop notification, or the tray's message where no
// notification service takes it; and in every case the stock's line marked on the ticker.
class AlertViews : public QObject
{
    Q_OBJECT
public:
    AlertViews(control::AlertWatcher& watcher, platform::DesktopNotifications& notices, SettingsDialog& settings,
               TickerWindow& ticker, TrayIcon& tray, QObject* parent = nullptr);

    AlertEditor& Editor() { return *m_editor; }

private:
    AlertEditor* m_editor; // a page of the dialog, which owns it
};

} // namespace varnex::ui
