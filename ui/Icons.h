#pragma once

#include <QIcon>

namespace varnex::ui {

// Registers the icon and logo compiled into this library; needed before the first use of either.
void EnsureResources();

// The program's icon, in all its sizes.
QIcon ApplicationIcon();

} // namespace varnex::ui
