#pragma once

#include "engine/Settings.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QScreen;
class QTimer;

namespace varnex::control {
class PlaceKeeper;
}

namespace varnex::ui {

class TickerWindow;

// A screen's whole rectangle and the part of it free of panels and docks, in desktop coordinates.
struct ScreenArea
{
    QString name;
    QRect geometry;
    QRect available;
};

// Where a window of this rectangle goes: where it is when it lies fully on one screen; else moved,
// as little as it takes, fully into the available area of the named screen when it is there and
// the window overlaps it, else of the nearest screen.
QPoint FittedPlace(const QRect& window, const QList<ScreenArea>& screens, const QString& screenName = {});

// Where the ticker stands: centred at the start, or, with "记住窗口位置" on, where it was put
// ("place.txt", written when a drag ends and at exit). When screens come, go or change size, or
// the digits' extent changes, a ticker whose digits are no longer fully on a screen comes back
// onto one. The digits, not the window around them, are what must be seen.
class TickerPlacement : public QObject
{
    Q_OBJECT
public:
    TickerPlacement(TickerWindow& ticker, control::PlaceKeeper& places, QObject* parent = nullptr);

    void ApplySettings(const engine::TickerSettings& settings);
    // The first showing: at the remembered place, or centred.
    void ShowTicker();
    // At exit: the place, when it is remembered.
    void SaveNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowScreen(QScreen* screen);
    void KeepOnScreen();
    void SaveWhenDropped();
    // The window's top-left corner for one at topLeft, its digits fitted onto the screens.
    QPoint DigitsFitted(const QPoint& topLeft, const QString& screenName = {}) const;

    TickerWindow& m_ticker;
    control::PlaceKeeper& m_places;
    bool m_remember = false;
    bool m_shown = false;
    QTimer* m_dropWatch; // a drag has ended once the window stays put with no button held
};

// The screens as they are now.
QList<ScreenArea> CurrentScreens();

} // namespace varnex::ui
