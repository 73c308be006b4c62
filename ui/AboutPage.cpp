#include "ui/AboutPage.h"

#include "platform/Desktop.h"
#include "base/ProgramInfo.h"
#include "varnex/BuildConfig.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace varnex::ui {

namespace {

// Where the controls sit, in the tab's pixels.
namespace Place {
constexpr QRect Logo{16, 24, 64, 64};
constexpr QPoint ProgramName{96, 28};
constexpr int VersionGap = 8, VersionTop = 36;
constexpr QPoint HomePageCaption{96, 66};
constexpr int LinkGap = 2, LinkTop = 65;
} // namespace Place

QString HomePageUrl()
{
    return base::TextOf(config::HomePageUrl);
}

} // namespace

AboutPage::AboutPage(QWidget* parent)
    : SettingsPage(parent)
{
    setObjectName(QStringLiteral("aboutTab"));
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(Place::Logo);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap(QStringLiteral(":/varnex/logo.jpg")));
    auto* name = new QLabel(base::TextOf(config::ProgramName), this);
    name->setFont(PixelFont(QStringLiteral("Verdana"), 19));
    name->move(Place::ProgramName);
    name->adjustSize();
    LabelAt(QStringLiteral("v") + base::TextOf(config::Version), this,
            QPoint(name->geometry().right() + 1 + Place::VersionGap, Place::VersionTop));
    m_linkCaption = LabelAt(QString(), this, Place::HomePageCaption);
    m_homePageLink = new QLabel(HomePageUrl(), this);
    m_homePageLink->setObjectName(QStringLiteral("homePageLink"));
    QFont linkFont = PixelFont(QStringLiteral("Verdana"), 12);
    linkFont.setUnderline(true);
    m_homePageLink->setFont(linkFont);
    m_homePageLink->setCursor(Qt::PointingHandCursor);
    m_homePageLink->adjustSize();
    m_homePageLink->installEventFilter(this);
    Reword();
}

void AboutPage::Reword()
{
    m_linkCaption->setText(tr("官方主页："));
    m_linkCaption->adjustSize();
    m_homePageLink->move(m_linkCaption->geometry().right() + 1 + Place::LinkGap, Place::LinkTop);
}

void AboutPage::changeEvent(QEvent* event)
{
    // The link follows its caption, whose width changes with the language and the font.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        Reword();
    SettingsPage::changeEvent(event);
}

bool AboutPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_homePageLink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        platform::OpenUrl(HomePageUrl());
        return true;
    }
    return SettingsPage::eventFilter(watched, event);
}

} // namespace varnex::ui
