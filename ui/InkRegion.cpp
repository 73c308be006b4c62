#include "ui/InkRegion.h"

#include <vector>

namespace varnex::ui {

namespace {

// The runs of set cells of a grid, row by row, as a region, moved by an offset.
QRegion RunsOf(const std::vector<bool>& cells, int width, int height, QPoint offset)
{
    QRegion region;
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            if (!cells[row + size_t(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && cells[row + size_t(x)])
                ++x;
            region += QRect(start + offset.x(), y + offset.y(), x - start, 1);
        }
    }
    return region;
}

// Sets each cell of `to` that lies within `reach` cells of a set cell of `from`, along lines of
// `count` cells `step` apart, the lines starting `stride` apart.
void Widen(const std::vector<bool>& from, std::vector<bool>& to, int count, int lines, size_t step, size_t stride, int reach)
{
    for (int line = 0; line < lines; ++line) {
        const size_t first = size_t(line) * stride;
        const auto cell = [&](int i) { return first + size_t(i) * step; };
        int last = -reach - 1; // the last set cell before, too far at first
        for (int i = 0; i < count; ++i) {
            if (from[cell(i)])
                last = i;
            to[cell(i)] = i - last <= reach;
        }
        int next = count + reach; // the next set cell after, too far at first
        for (int i = count - 1; i >= 0; --i) {
            if (from[cell(i)])
                next = i;
            if (next - i <= reach)
                to[cell(i)] = true;
        }
    }
}

} // namespace

QRegion InkRegion(const QImage& image, int reach)
{
    if (image.isNull())
        return {};
    // The ink on a grid with `reach` free cells about it, widened along the rows and then along
    // the columns: a square of 2 x reach + 1 cells about every inked pixel.
    const int width = image.width() + 2 * reach;
    const int height = image.height() + 2 * reach;
    std::vector<bool> ink(size_t(width) * size_t(height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink[size_t(y + reach) * size_t(width) + size_t(x + reach)] = qAlpha(row[x]) != 0;
    }
    if (reach > 0) {
        std::vector<bool> along(ink.size());
        Widen(ink, along, width, height, 1, size_t(width), reach);
        Widen(along, ink, height, width, size_t(width), 1, reach);
    }
    return RunsOf(ink, width, height, {-reach, -reach});
}

} // namespace varnex::ui
