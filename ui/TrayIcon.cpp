/*
 * Builds one menu from the command table, hangs it on a notification-area icon, and turns icon
 * clicks and menu choices into the Clicked and Chosen signals. Each action stores its command
 * number as data, which lets RewordMenu find the label again and change the text in place when the
 * language changes. The tooltip is put together from the program's title, the state and the note,
 * which are stored apart so that setting one keeps the other.
 */
#include "ui/TrayIcon.h"

#include "ui/CommandWords.h"
#include "ui/Icons.h"

#include "base/ProgramInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace varnex::ui {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("tickerMenu"));
    // A ticker hidden with the command line or the desktop's action comes back from here too.
    for (const platform::CommandRow& row : platform::Commands) {
        const std::string_view label = WordsOf(row.command).label;
        if (label.empty())
            continue;
        // Copied out of the row so the lambda holds the value itself, not a reference to the
        // loop's variable.
        const platform::Command command = row.command;
        QAction* action = m_menu->addAction(QString(), this, [this, command] { emit Chosen(command); });
        action->setObjectName(base::TextOf(row.word) + QStringLiteral("Action"));
        action->setData(static_cast<int>(command));
    }
    RewordMenu();
    // Qt sends LanguageChange to widgets, and this object is not one, so it watches the menu's
    // events instead.
    m_menu->installEventFilter(this);

    m_trayIcon = new QSystemTrayIcon(ApplicationIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
    m_trayIcon->setToolTip(base::ProgramTitle());
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit Clicked();
    });
}

TrayIcon::~TrayIcon()
{
    delete m_trayIcon; // leaves the notification area before its menu goes
    delete m_menu;
}

void TrayIcon::RewordMenu()
{
    for (QAction* action : m_menu->actions()) {
        // translate() reads up to a terminating zero, so a label must view a whole literal, not a
        // slice of one.
        const auto& words = WordsOf(static_cast<platform::Command>(action->data().toInt()));
        action->setText(QCoreApplication::translate(WordsContext, words.label.data()));
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu && event->type() == QEvent::LanguageChange)
        RewordMenu();
    return QObject::eventFilter(watched, event);
}

void TrayIcon::Show()
{
    m_trayIcon->show();
}

bool TrayIcon::ShowMessage(const QString& title, const QString& body)
{
    // The icon counts as visible only after Show(), so a message sent earlier returns false.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !m_trayIcon->isVisible())
        return false;
    m_trayIcon->showMessage(title, body, ApplicationIcon());
    return true;
}

void TrayIcon::SetToolTipNote(const QString& note)
{
    m_note = note;
    UpdateToolTip();
}

void TrayIcon::SetState(const QString& state)
{
    m_state = state;
    UpdateToolTip();
}

void TrayIcon::UpdateToolTip()
{
    QStringList lines{base::ProgramTitle()};
    // Empty parts add no line: with state "A" and no note the tooltip is the title, a line break
    // and "A".
    for (const QString& part : {m_state, m_note})
        if (!part.isEmpty())
            lines << part;
    m_trayIcon->setToolTip(lines.join(QLatin1Char('\n')));
}

} // namespace varnex::ui
