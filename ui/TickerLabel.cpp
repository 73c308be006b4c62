#include "ui/TickerLabel.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

#include <vector>

namespace varnex::ui {

TickerLabel::TickerLabel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window handles drag and menu
}

bool TickerLabel::SetRows(std::vector<TickerRow> rows)
{
    if (rows == m_rows)
        return false;
    m_rows = std::move(rows);
    update();
    return true;
}

int TickerLabel::NameColumnWidth(const QFontMetrics& metrics) const
{
    // As wide as the widest name shown, and a blank: a Latin name's letters are not all half a
    // Chinese character wide.
    int widest = 0;
    for (const TickerRow& row : m_rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.name));
    // The gap a digit wide: a blank alone is a pixel or two at the small size.
    return widest > 0 ? widest + std::max(metrics.horizontalAdvance(QLatin1Char(' ')), metrics.horizontalAdvance(QLatin1Char('0')))
                      : 0;
}

namespace {

// The percent of a row's digits, "1.25" of "1.25 | 10.530,"; empty for a row without one.
QStringView PercentOf(const TickerRow& row)
{
    const qsizetype bar = row.text.indexOf(QLatin1String(" | "));
    return bar < 0 ? QStringView() : QStringView(row.text).left(bar);
}

} // namespace

std::vector<int> TickerLabel::PercentShifts(const QFontMetrics& metrics) const
{
    // The percents stand right-aligned in a column of their own, so that the bars and the prices
    // after them line up from line to line.
    std::vector<int> widths;
    widths.reserve(m_rows.size());
    for (const TickerRow& row : m_rows)
        widths.push_back(metrics.horizontalAdvance(PercentOf(row).toString()));
    const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    std::vector<int> shifts;
    shifts.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        shifts.push_back(PercentOf(m_rows[i]).isEmpty() ? 0 : widest - widths[i]);
    return shifts;
}

void TickerLabel::SetOutline(const QColor& color)
{
    if (color == m_outline)
        return;
    m_outline = color;
    update();
}

void TickerLabel::SetSmooth(bool smooth)
{
    if (smooth == m_smooth)
        return;
    m_smooth = smooth;
    QFont changed = font();
    // Crisp pixels without a compositor: every drawn pixel is text and part of the window's shape.
    changed.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    setFont(changed);
    update();
}

void TickerLabel::Draw(QPainter& painter) const
{
    painter.setFont(font());
    const int lineHeight = fontMetrics().lineSpacing();
    // With an outline the text moves one pixel in, so that the outline's left and top show.
    const int inset = m_outline.isValid() ? 1 : 0;
    const int nameWidth = NameColumnWidth(painter.fontMetrics());
    const auto nameBoxOf = [&](size_t row) { return rect().adjusted(inset, inset + int(row) * lineHeight, 0, 0); };
    const std::vector<int> shifts = PercentShifts(painter.fontMetrics());
    const auto boxOf = [&](size_t row) { return nameBoxOf(row).adjusted(nameWidth + shifts[row], 0, 0, 0); };
    // First every row's ground (outline, or a marked row's block), then every row's glyphs:
    // glyphs taller than a row (a name's, in a font of its own) reach into the next, whose
    // ground must not cover them.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TickerRow& row = m_rows[i];
        const QRect nameBox = nameBoxOf(i);
        const QRect box = boxOf(i);
        if (row.marked) {
            // Plain on any wallpaper and in every colour: the outline (if any) around the block.
            QRect block = painter.fontMetrics().boundingRect(box, DrawFlags, row.text);
            if (!row.name.isEmpty())
                block |= painter.fontMetrics().boundingRect(nameBox, DrawFlags, row.name);
            block.adjust(-1, 0, 1, 0);
            if (m_outline.isValid())
                painter.fillRect(block.adjusted(-1, -1, 1, 1), m_outline);
            painter.fillRect(block, row.colour);
        } else if (m_outline.isValid()) {
            painter.setPen(m_outline);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        painter.drawText(box.translated(dx, dy), DrawFlags, row.text);
            // A name's strokes stand closer than a pixel apart at the small size: an outline
            // around each would fill the gaps between them and smudge it. It stands on a plain
            // block of the outline's colour instead, a pixel wider than its glyphs all round.
            if (!row.name.isEmpty()) {
                const QRect glyphs = painter.fontMetrics().tightBoundingRect(row.name);
                painter.fillRect(glyphs.translated(nameBox.left(), nameBox.top() + painter.fontMetrics().ascent()).adjusted(-1, -1, 1, 1),
                                 m_outline);
            }
        }
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TickerRow& row = m_rows[i];
        if (row.marked)
            painter.setPen(row.colour.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
        else
            painter.setPen(row.colour);
        painter.drawText(boxOf(i), DrawFlags, row.text);
        painter.drawText(nameBoxOf(i), DrawFlags, row.name);
    }
}

int TickerLabel::TextWidth() const
{
    const QFontMetrics metrics(font());
    const std::vector<int> shifts = PercentShifts(metrics);
    int widest = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        widest = std::max(widest, shifts[i]
                                      + metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), DrawFlags, m_rows[i].text).width());
    return widest + NameColumnWidth(metrics) + 2; // the outline, a pixel each side
}

QImage TickerLabel::Ink(qreal ratio) const
{
    if (m_rows.empty() || width() <= 0 || height() <= 0)
        return {};
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Draw(painter);
    return image;
}

void TickerLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter);
}

} // namespace varnex::ui
