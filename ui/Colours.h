#pragma once

#include "engine/Settings.h"

#include <QColor>

namespace varnex::ui {

// Every colour the digits and the chart take, for each choice of text colour: one table.
struct SchemeColours
{
    engine::TextColour scheme;
    QColor up;        // a line going up
    QColor down;      // going down
    QColor level;     // unchanged, and the lines of a plain scheme
    QColor outline;   // around the digits when the outline is on
    QColor chartUp;   // the chart's line and fill above the previous close; black or white
    QColor chartDown; // digits say nothing of markets, so the chart has a pair of its own
};

const SchemeColours& ColoursOf(engine::TextColour scheme);

// Digits that are stale, whatever the scheme.
QColor StaleColour();

} // namespace varnex::ui
