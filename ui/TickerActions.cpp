#include "ui/TickerActions.h"

#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"

#include "control/TickerController.h"
#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QWindow>

namespace varnex::ui {

TickerActions::TickerActions(control::TickerController& controller, TickerWindow& ticker, SettingsDialog& settings,
                             QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_ticker(ticker)
    , m_settings(settings)
{
}

void TickerActions::Refresh()
{
    if (m_controller.RefreshNow())
        BringForward();
}

void TickerActions::OpenSettings()
{
    // A ticker that stays on top would cover the dialog: the dialog stays on top then too.
    const bool onTop = m_ticker.IsStayOnTop();
    if (QWindow* window = m_settings.windowHandle(); window && m_settings.isVisible())
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    else
        m_settings.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    m_settings.ShowInFront();
}

void TickerActions::BringForward()
{
    platform::BringToFront({&m_ticker, &m_settings});
}

void TickerActions::Quit()
{
    m_controller.Quit();
    QCoreApplication::exit(0);
}

void TickerActions::Show()
{
    m_ticker.Reveal();
    BringForward();
}

void TickerActions::Toggle()
{
    if (m_ticker.isVisible())
        m_ticker.hide();
    else
        Show();
}

void TickerActions::Perform(platform::Command command)
{
    using platform::Command;
    switch (command) {
    case Command::Refresh:
        Refresh();
        return;
    case Command::Settings:
        OpenSettings();
        return;
    case Command::Show:
        Show();
        return;
    case Command::Toggle:
        Toggle();
        return;
    case Command::Quit:
        Quit();
        return;
    }
}

} // namespace varnex::ui
