#include "ui/SettingsDialog.h"

#include "ui/AboutPage.h"
#include "ui/CodesPage.h"
#include "ui/Icons.h"
#include "ui/SettingRowsPage.h"

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/ErrorReport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace varnex::ui {

namespace {

// Where the buttons sit, in their panel's pixels.
namespace Place {
constexpr int ButtonPanelHeight = 41;
constexpr QRect CloseButton{210, 6, 75, 25};
constexpr QRect ApplyButton{301, 6, 75, 25};
constexpr QRect OkButton{393, 6, 75, 25};
} // namespace Place

QPushButton* Button(const char* name, QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SettingsDialog::SettingsDialog(control::TickerController& controller, QWidget* parent)
    : QDialog(parent)
{
    EnsureResources();
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Varnex"));
    setModal(false);
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    resize(DesignClientWidth, DesignClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(m_tabs, 1);
    // Each page is made inside the tabs, so that it places its controls in the dialog's font.
    m_codes = new CodesPage(controller, m_tabs);
    connect(m_codes, &CodesPage::CodesEdited, this, &SettingsDialog::CodesEdited);
    AppendPage(m_codes, QT_TR_NOOP("代码设置"));
    AppendPage(new SettingRowsPage("basicTab", controller, SettingRowsPage::StartAtLogin::Without, m_tabs),
               QT_TR_NOOP("基本设置"));
    // What the ticker has gained since the basic tab was laid out.
    AppendPage(new SettingRowsPage("moreTab", controller, SettingRowsPage::StartAtLogin::Above, m_tabs),
               QT_TR_NOOP("更多设置"));
    AppendPage(new AboutPage(m_tabs), QT_TR_NOOP("关于"));
    layout->addWidget(ButtonPanel());
    m_tabs->setCurrentIndex(0);
    Reword();
}

void SettingsDialog::Reword()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, tr(m_titles.value(m_tabs->widget(i))));
    m_closeButton->setText(tr("关闭"));
    m_applyButton->setText(tr("应用"));
    m_okButton->setText(tr("确定"));
}

void SettingsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        Reword();
        // Open, it grows to the new words once the pages have them (they hear of the change after
        // the dialog does).
        QMetaObject::invokeMethod(this, [this] {
            if (!isVisible())
                return;
            FitContents();
            resize(size().expandedTo(minimumSizeHint()));
        }, Qt::QueuedConnection);
    }
    QDialog::changeEvent(event);
}

QWidget* SettingsDialog::ButtonPanel()
{
    auto* panel = new QWidget(this);
    panel->setFixedHeight(Place::ButtonPanelHeight);
    m_closeButton = Button("closeButton", panel, Place::CloseButton);
    m_applyButton = Button("applyButton", panel, Place::ApplyButton);
    m_okButton = Button("okButton", panel, Place::OkButton);
    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::OnOkClicked);
    connect(m_applyButton, &QPushButton::clicked, this, &SettingsDialog::SavePages);
    connect(m_closeButton, &QPushButton::clicked, this, &SettingsDialog::reject);
    return panel;
}

void SettingsDialog::AppendPage(SettingsPage* page, const char* title)
{
    m_titles.insert(page, title);
    m_tabs->addTab(page, tr(title));
    page->Fill();
}

void SettingsDialog::AddPage(SettingsPage* page, const char* title)
{
    m_titles.insert(page, title);
    m_tabs->insertTab(m_tabs->count() - 1, page, tr(title));
    page->Fill();
}

QList<SettingsPage*> SettingsDialog::Pages() const
{
    // Every tab is a page: tabs are added only as pages.
    QList<SettingsPage*> pages;
    for (int i = 0; i < m_tabs->count(); ++i)
        pages << static_cast<SettingsPage*>(m_tabs->widget(i));
    return pages;
}

void SettingsDialog::FillPages()
{
    for (SettingsPage* page : Pages())
        page->Fill();
}

QString SettingsDialog::CodeText() const
{
    return m_codes->CodeText();
}

bool SettingsDialog::HasUnsavedChanges() const
{
    const QList<SettingsPage*> pages = Pages();
    return std::any_of(pages.begin(), pages.end(), [](const SettingsPage* page) { return page->Edited(); });
}

bool SettingsDialog::SavePages()
{
    // The pages keep different files: one that fails says nothing of the others, which are saved
    // all the same, so that an OK saves every change it can.
    SettingsPage* failed = nullptr; // the first that failed, one the person changed before any other
    bool failedWasEdited = false;
    QStringList reasons;
    for (SettingsPage* page : Pages()) {
        const bool edited = page->Edited();
        const control::SaveOutcome outcome = page->Save();
        if (!outcome.IsFailed())
            continue;
        if (!failed || (edited && !failedWasEdited)) {
            failed = page;
            failedWasEdited = edited;
        }
        if (!reasons.contains(outcome.reason)) // two pages of one file fail alike
            reasons << outcome.reason;
    }
    emit PagesSaved();
    if (!failed)
        return true;
    m_tabs->setCurrentWidget(failed);
    for (const QString& reason : reasons)
        platform::ShowErrorReport(reason);
    return false;
}

void SettingsDialog::OnOkClicked()
{
    if (SavePages())
        hide();
}

void SettingsDialog::reject()
{
    // "关闭", Escape and the window's own close: a change would be lost unsaved, so ask first.
    if (isVisible() && HasUnsavedChanges()) {
        QMessageBox ask(QMessageBox::Question, windowTitle(), tr("设置已修改，尚未保存。要保存吗？"),
                        QMessageBox::NoButton, this);
        ask.setObjectName(QStringLiteral("unsavedChangesBox"));
        QPushButton* save = ask.addButton(tr("保存"), QMessageBox::AcceptRole);
        save->setObjectName(QStringLiteral("saveChoice"));
        ask.addButton(tr("不保存"), QMessageBox::DestructiveRole)->setObjectName(QStringLiteral("discardChoice"));
        QPushButton* back = ask.addButton(tr("返回"), QMessageBox::RejectRole);
        back->setObjectName(QStringLiteral("backChoice"));
        ask.setDefaultButton(save);
        ask.setEscapeButton(back);
        ask.exec();
        if (ask.clickedButton() == back || !ask.clickedButton())
            return;
        if (ask.clickedButton() == save) {
            OnOkClicked();
            return;
        }
    }
    hide();
}

void SettingsDialog::ShowInFront()
{
    if (!isVisible())
        emit Opening();
    show();
    raise();
    activateWindow();
}

void SettingsDialog::FitContents()
{
    // The tabs place their controls at fixed points; each is given at least the size its text
    // needs in the font in force, and each panel at least the room its controls take, so that no
    // tab cuts its content at any text size. The pages keep their hints' room themselves.
    const auto fit = [](QWidget* panel, const auto& self) -> void {
        for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // An editor's inner parts fill it: fitting them would grow it at every opening.
            if (qobject_cast<QAbstractScrollArea*>(child))
                continue;
            self(child, self);
            if (!panel->layout() && (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)))
                child->resize(child->size().expandedTo(child->sizeHint()));
        }
        if (!panel->layout() && !panel->children().isEmpty()) {
            const QRect taken = panel->childrenRect();
            if (taken.isValid())
                panel->setMinimumSize(panel->minimumSize().expandedTo(QSize(taken.right() + 8, taken.bottom() + 8)));
        }
    };
    for (int i = 0; i < m_tabs->count(); ++i)
        fit(m_tabs->widget(i), fit);
}

void SettingsDialog::KeepClearOf(const QWidget* window)
{
    m_keepClearOf = window;
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // At each opening: the same size for the same text size, whatever hints showed before, within
    // the screen; beside the digits when the screen has room, else centred.
    FitContents();
    const QScreen* screen = m_keepClearOf && m_keepClearOf->isVisible() ? m_keepClearOf->screen() : this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize frameExtra = frameGeometry().size() - size();
    QSize steady = minimumSizeHint().expandedTo(QSize(DesignClientWidth, DesignClientHeight));
    if (area.isValid())
        steady = steady.boundedTo(area.size() - frameExtra).expandedTo(minimumSize());
    resize(steady);
    PlaceBesideTicker(steady + frameExtra, area);
    QDialog::showEvent(event);
}

void SettingsDialog::PlaceBesideTicker(const QSize& frame, const QRect& area)
{
    QPoint place = platform::CentredOnDesktop(frame);
    if (m_keepClearOf && m_keepClearOf->isVisible() && area.isValid()) {
        // The digits' own extent, not the window's box around them.
        const QRegion shape = m_keepClearOf->mask();
        const QRect digits = shape.isEmpty()
            ? m_keepClearOf->frameGeometry()
            : QRect(m_keepClearOf->mapToGlobal(shape.boundingRect().topLeft()), shape.boundingRect().size());
        const int centredX = std::clamp(digits.center().x() - frame.width() / 2, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
        const int centredY = std::clamp(digits.center().y() - frame.height() / 2, area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
        if (QRect(place, frame).intersects(digits))
            for (const QPoint& beside : {QPoint(centredX, digits.bottom() + 8), QPoint(centredX, digits.top() - 8 - frame.height()),
                                         QPoint(digits.right() + 8, centredY), QPoint(digits.left() - 8 - frame.width(), centredY)}) {
                if (area.contains(QRect(beside, frame))) {
                    place = beside;
                    break;
                }
            }
    }
    if (area.isValid()) // never past the screen's edges
        place = QPoint(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
                       std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    move(place);
}

} // namespace varnex::ui
