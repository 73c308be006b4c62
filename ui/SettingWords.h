#pragma once

// The words of the settings dialog's controls: the engine's setting rows name the controls, the
// dialog words them.

#include "engine/Settings.h"

#include <QString>

#include <string_view>

namespace varnex::ui {

// A check box's or a choice's words, by its object name.
QString ControlText(std::string_view objectName);
// The caption of a setting's row of choices.
QString CaptionText(engine::SettingId id);

} // namespace varnex::ui
