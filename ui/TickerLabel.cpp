#include "ui/TickerLabel.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

namespace varnex::ui {

TickerLabel::TickerLabel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window handles drag and menu
}

void TickerLabel::SetCaption(const QString& caption)
{
    m_caption = caption;
    QString drawn = caption;
    drawn.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    drawn.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (drawn.endsWith(QLatin1Char('\n')))
        drawn.chop(1);
    m_lines = drawn.isEmpty() ? QStringList() : drawn.split(QLatin1Char('\n'));
    update();
}

void TickerLabel::SetNames(const QStringList& names)
{
    if (names == m_names)
        return;
    m_names = names;
    update();
}

int TickerLabel::NameColumnWidth(const QFontMetrics& metrics) const
{
    // As wide as the widest name shown, and a blank: a Latin name's letters are not all half a
    // Chinese character wide.
    int widest = 0;
    for (const QString& name : m_names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    return widest > 0 ? widest + metrics.horizontalAdvance(QLatin1Char(' ')) : 0;
}

void TickerLabel::SetLineColors(const QList<QColor>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
}

void TickerLabel::SetOutline(const QColor& color)
{
    if (color == m_outline)
        return;
    m_outline = color;
    update();
}

void TickerLabel::SetMarkedLines(const QSet<int>& lines)
{
    if (lines == m_marked)
        return;
    m_marked = lines;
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

QColor TickerLabel::LineColor(int line) const
{
    if (m_colors.isEmpty())
        return Qt::black;
    return m_colors.value(line, m_colors.last());
}

void TickerLabel::Draw(QPainter& painter) const
{
    painter.setFont(font());
    const int lineHeight = fontMetrics().lineSpacing();
    // With an outline the text moves one pixel in, so that the outline's left and top show.
    const int inset = m_outline.isValid() ? 1 : 0;
    const int nameWidth = NameColumnWidth(painter.fontMetrics());
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRect nameBox = rect().adjusted(inset, inset + i * lineHeight, 0, 0);
        const QRect box = nameBox.adjusted(nameWidth, 0, 0, 0);
        const QString name = m_names.value(i);
        if (m_marked.contains(i)) {
            // Plain on any wallpaper and in every colour: a block of the line's colour under the
            // whole line, name included, the glyphs cut out of it in the contrasting one, the
            // outline (if any) around the block.
            const QColor ink = LineColor(i);
            QRect block = painter.fontMetrics().boundingRect(box, DrawFlags, m_lines[i]);
            if (!name.isEmpty())
                block |= painter.fontMetrics().boundingRect(nameBox, DrawFlags, name);
            block.adjust(-1, 0, 1, 0);
            if (m_outline.isValid())
                painter.fillRect(block.adjusted(-1, -1, 1, 1), m_outline);
            painter.fillRect(block, ink);
            painter.setPen(ink.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
            painter.drawText(box, DrawFlags, m_lines[i]);
            painter.drawText(nameBox, DrawFlags, name);
            continue;
        }
        if (m_outline.isValid()) {
            painter.setPen(m_outline);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0) {
                        painter.drawText(box.translated(dx, dy), DrawFlags, m_lines[i]);
                        painter.drawText(nameBox.translated(dx, dy), DrawFlags, name);
                    }
        }
        painter.setPen(LineColor(i));
        painter.drawText(box, DrawFlags, m_lines[i]);
        painter.drawText(nameBox, DrawFlags, name);
    }
}

int TickerLabel::TextWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : m_lines)
        widest = std::max(widest, metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), DrawFlags, line).width());
    return widest + NameColumnWidth(metrics) + 2; // the outline, a pixel each side
}

QRegion TickerLabel::TextRegion(qreal ratio) const
{
    if (m_lines.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Draw(painter);
    }
    // Every pixel with any ink, a soft edge's included, row by row in runs.
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && qAlpha(row[x]) != 0)
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void TickerLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter);
}

} // namespace varnex::ui
