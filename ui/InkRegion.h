#pragma once

#include <QImage>
#include <QRegion>

namespace varnex::ui {

// The pixels of an image that hold any ink (a soft edge's included), and with a reach every pixel
// at most that many pixels from one of them, across, along or diagonally: the region may then
// reach past the image's edges. In the image's own pixels.
QRegion InkRegion(const QImage& image, int reach = 0);

} // namespace varnex::ui
