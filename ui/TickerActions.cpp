#include "ui/TickerActions.h"

#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"

#include "control/TickerController.h"
#include "platform/Desktop.h"

#include <QCoreApplication>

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

} // namespace varnex::ui
