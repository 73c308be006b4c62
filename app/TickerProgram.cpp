#include "app/TickerProgram.h"

#include "ui/ViewWiring.h"

namespace varnex::app {

TickerProgram::TickerProgram(control::ControllerSetup setup)
    : controller(std::make_unique<control::TickerController>(std::move(setup)))
    , actions(*controller, ticker, settings)
{
    ui::ConnectViews(*controller, {ticker, settings, tray}, actions);
    controller->LoadHistory();
    ui::FillSettingsDialog(*controller, settings);
}

} // namespace varnex::app
