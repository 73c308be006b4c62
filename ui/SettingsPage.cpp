#include "ui/SettingsPage.h"

#include <QLabel>

namespace varnex::ui {

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QLabel* LabelAt(const QString& text, QWidget* parent, const QPoint& topLeft)
{
    auto* label = new QLabel(text, parent);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

void ReserveLinesFor(QLabel* hint, int lines)
{
    QSizePolicy policy = hint->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    hint->setSizePolicy(policy);
    hint->setFixedHeight(hint->fontMetrics().lineSpacing() * lines + 2);
}

} // namespace varnex::ui
