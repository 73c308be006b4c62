#include "ui/TickerPlacement.h"

#include "ui/TickerWindow.h"

#include "control/PlaceKeeper.h"
#include "platform/Desktop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace varnex::ui {

namespace {

// How far a rectangle lies from another: 0 when they overlap.
long long Distance(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// The least move that puts the window inside the area (its top-left inside when it is larger).
QPoint MovedInto(const QRect& window, const QRect& area)
{
    const int x = std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width()));
    const int y = std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height()));
    return {x, y};
}

} // namespace

QPoint FittedPlace(const QRect& window, const QList<ScreenArea>& screens, const QString& screenName)
{
    if (screens.isEmpty())
        return window.topLeft();
    for (const ScreenArea& screen : screens)
        if (screen.geometry.contains(window))
            return window.topLeft();
    const ScreenArea* target = nullptr;
    for (const ScreenArea& screen : screens)
        if (screen.name == screenName && !screenName.isEmpty() && screen.geometry.intersects(window))
            target = &screen;
    if (!target) {
        long long nearest = std::numeric_limits<long long>::max();
        for (const ScreenArea& screen : screens) {
            // Overlapping most, or nearest when it overlaps none.
            const QRect overlap = screen.geometry.intersected(window);
            const long long score = overlap.isEmpty() ? Distance(screen.geometry, window)
                                                      : -static_cast<long long>(overlap.width()) * overlap.height();
            if (score < nearest) {
                nearest = score;
                target = &screen;
            }
        }
    }
    return MovedInto(window, target->available);
}

QList<ScreenArea> CurrentScreens()
{
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << ScreenArea{screen->name(), screen->geometry(), screen->availableGeometry()};
    return screens;
}

TickerPlacement::TickerPlacement(TickerWindow& ticker, control::PlaceKeeper& places, QObject* parent)
    : QObject(parent)
    , m_ticker(ticker)
    , m_places(places)
    , m_dropWatch(new QTimer(this))
{
    m_dropWatch->setObjectName(QStringLiteral("dropWatch"));
    m_dropWatch->setSingleShot(true);
    m_dropWatch->setInterval(400);
    connect(m_dropWatch, &QTimer::timeout, this, &TickerPlacement::SaveWhenDropped);
    m_ticker.installEventFilter(this);
    // The digits can grow within the window (one price to six) with no resize at all.
    connect(&m_ticker, &TickerWindow::DigitsExtentChanged, this, [this] { QTimer::singleShot(0, this, &TickerPlacement::KeepOnScreen); });
    for (QScreen* screen : QGuiApplication::screens())
        FollowScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        FollowScreen(screen);
        KeepOnScreen();
    });
    // After the screen is gone from the list.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { QTimer::singleShot(0, this, &TickerPlacement::KeepOnScreen); });
}

void TickerPlacement::FollowScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &TickerPlacement::KeepOnScreen);
    connect(screen, &QScreen::availableGeometryChanged, this, &TickerPlacement::KeepOnScreen);
}

void TickerPlacement::ApplySettings(const engine::TickerSettings& settings)
{
    const bool turnedOn = settings.rememberPlace && !m_remember;
    m_remember = settings.rememberPlace;
    if (turnedOn && m_shown)
        SaveNow(); // where it stands now is the place from now on
}

void TickerPlacement::ShowTicker()
{
    QPoint place = platform::CentredOnDesktop(m_ticker.size());
    if (const auto saved = m_remember ? m_places.Load() : std::nullopt)
        place = DigitsFitted(QPoint(saved->x, saved->y), QString::fromStdString(saved->screen));
    m_ticker.ShowAt(place);
    m_shown = true;
}

void TickerPlacement::SaveNow()
{
    if (!m_remember || !m_shown)
        return;
    const QScreen* screen = m_ticker.screen();
    m_places.Save({m_ticker.x(), m_ticker.y(), screen ? screen->name().toStdString() : std::string()});
}

void TickerPlacement::KeepOnScreen()
{
    if (!m_shown)
        return;
    if (QGuiApplication::screens().isEmpty())
        return; // nothing to judge by while the screens change
    const QPoint fitted = DigitsFitted(m_ticker.pos());
    if (fitted != m_ticker.pos())
        m_ticker.move(fitted);
}

QPoint TickerPlacement::DigitsFitted(const QPoint& topLeft, const QString& screenName) const
{
    // Only the digits show: they are what must be on a screen, not the window's empty width.
    const QRect digits = m_ticker.DigitsRect();
    return FittedPlace(digits.translated(topLeft), CurrentScreens(), screenName) - digits.topLeft();
}

void TickerPlacement::SaveWhenDropped()
{
    if (platform::PointerButtonsDown()) {
        m_dropWatch->start(); // still held: the drag goes on
        return;
    }
    SaveNow();
}

bool TickerPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_ticker && m_shown) {
        if (event->type() == QEvent::Move && m_remember)
            m_dropWatch->start();
        else if (event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, &TickerPlacement::KeepOnScreen);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varnex::ui
