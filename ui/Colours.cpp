#include "ui/Colours.h"

#include <array>

namespace varnex::ui {

namespace {

const QColor Red(220, 0, 0);
const QColor Green(0, 150, 0);
const QColor Blue(30, 110, 200);
const QColor Orange(225, 125, 0);
const QColor Black(Qt::black);
const QColor White(Qt::white);

using engine::TextColour;
// "红涨绿跌" and "绿涨红跌" colour the direction; black and white digits do not.
const std::array<SchemeColours, 4> Schemes{{
    {TextColour::Black, Black, Black, Black, White, Blue, Orange},
    {TextColour::RedUp, Red, Green, Black, White, Red, Green},
    {TextColour::GreenUp, Green, Red, Black, White, Green, Red},
    {TextColour::White, White, White, White, Black, Blue, Orange},
}};

} // namespace

const SchemeColours& ColoursOf(TextColour scheme)
{
    for (const SchemeColours& row : Schemes)
        if (row.scheme == scheme)
            return row;
    return Schemes.front();
}

QColor StaleColour()
{
    return QColor(128, 128, 128);
}

} // namespace varnex::ui
