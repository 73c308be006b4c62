#include "ui/TickerLabel.h"

#include <QBitmap>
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
    m_drawn = caption;
    m_drawn.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_drawn.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    update();
}

void TickerLabel::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QRegion TickerLabel::TextRegion() const
{
    if (m_drawn.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(rect(), DrawFlags, m_drawn);
    }
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

void TickerLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    painter.drawText(rect(), DrawFlags, m_drawn);
}

} // namespace varnex::ui
