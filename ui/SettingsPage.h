#pragma once

#include "control/SaveOutcome.h"

#include <QFont>
#include <QPoint>
#include <QWidget>

class QLabel;

namespace varnex::ui {

// A tab of the settings dialog. The dialog knows its pages only through this: it fills them when it
// opens, asks whether closing would drop an edit, and has each save on OK and Apply.
class SettingsPage : public QWidget
{
public:
    using QWidget::QWidget;

    // Shows what is in force now, as the control layer last read it; any edit is dropped.
    virtual void Fill() = 0;
    // True when the person changed something this page has not saved.
    virtual bool Edited() const = 0;
    // Hands what the person chose to the control layer to be written. A page that fails keeps what
    // the person typed or chose, to be saved again.
    virtual control::SaveOutcome Save() = 0;
};

// The pieces the pages are laid out with.
// A font of this many pixels, whatever the screen's resolution.
QFont PixelFont(const QString& family, int pixels);
// A label placed by a point, sized to its text.
QLabel* LabelAt(const QString& text, QWidget* parent, const QPoint& topLeft);
// Gives a hint label the room of this many lines in its font, whether it shows or not.
void ReserveLinesFor(QLabel* hint, int lines);

} // namespace varnex::ui
