#include "ui/SettingRowsPage.h"

#include "ui/SettingWords.h"

#include "control/TickerController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace varnex::ui {

namespace {

using engine::SettingRow;

// Where the controls sit, in their parent's pixels.
namespace Place {
constexpr int RowHeight = 41;   // a row of choices
constexpr int CheckHeight = 28; // a row with a check box
constexpr int RowWidth = 460;
constexpr QRect RowCaption{16, 12, 70, 17};
constexpr QRect FirstChoice{96, 11, 80, 19};
constexpr int ChoiceStep = 88;
constexpr QRect CheckBox{16, 8, 300, 19};      // within its row
constexpr QRect StartAtLogin{16, 12, 300, 19}; // above the table's rows
constexpr int RowsUnderStartAtLogin = 32;
} // namespace Place

// A row's controls at the top of its place; returns their buttons, in the row's order, and its
// caption, if it has one. They are worded by Reword.
QList<QAbstractButton*> RowButtons(QWidget* tab, const SettingRow& setting, int top, QLabel*& caption)
{
    auto* row = new QWidget(tab);
    caption = nullptr;
    if (setting.choices.empty()) {
        row->setGeometry(0, top, Place::RowWidth, Place::CheckHeight);
        auto* box = new QCheckBox(row);
        box->setObjectName(QLatin1String(setting.objectName));
        box->setGeometry(Place::CheckBox);
        return {box};
    }
    row->setGeometry(0, top, Place::RowWidth, Place::RowHeight);
    caption = new QLabel(row);
    caption->setGeometry(Place::RowCaption);
    auto* group = new QButtonGroup(row);
    QList<QAbstractButton*> buttons;
    for (const auto& choice : setting.choices) {
        auto* button = new QRadioButton(row);
        button->setObjectName(QLatin1String(choice.objectName));
        group->addButton(button);
        buttons << button;
    }
    return buttons;
}

} // namespace

SettingRowsPage::SettingRowsPage(const char* tabName, control::TickerController& controller, StartAtLogin startAtLogin,
                                 QWidget* parent)
    : SettingsPage(parent)
    , m_controller(controller)
{
    setObjectName(QLatin1String(tabName));
    if (startAtLogin == StartAtLogin::Without) {
        AddRows(0);
        return;
    }
    m_startAtLoginBox = new QCheckBox(this);
    m_startAtLoginBox->setObjectName(QStringLiteral("startAtLoginBox"));
    m_startAtLoginBox->setGeometry(Place::StartAtLogin);
    AddRows(Place::RowsUnderStartAtLogin);
}

void SettingRowsPage::Reword()
{
    if (m_startAtLoginBox)
        m_startAtLoginBox->setText(tr("登录时自动启动"));
    for (const auto& [row, buttons, caption] : m_rows) {
        if (!caption) {
            buttons.front()->setText(ControlText(row->objectName));
            continue;
        }
        caption->setText(CaptionText(row->id));
        caption->resize(std::max(Place::RowCaption.width(), caption->sizeHint().width()), Place::RowCaption.height());
        // The design's places, or further right where the words before are wider.
        int left = std::max(Place::FirstChoice.left(), Place::RowCaption.left() + caption->sizeHint().width() + 10);
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QAbstractButton* button = buttons[i];
            button->setText(ControlText(row->choices[static_cast<size_t>(i)].objectName));
            const int designed = Place::FirstChoice.left() + static_cast<int>(i) * Place::ChoiceStep;
            QRect place = Place::FirstChoice;
            place.moveLeft(std::max(designed, left));
            place.setWidth(std::max(place.width(), button->sizeHint().width()));
            button->setGeometry(place);
            left = place.right() + 1 + Place::ChoiceStep - Place::FirstChoice.width();
        }
    }
}

void SettingRowsPage::changeEvent(QEvent* event)
{
    // The words' widths change with the language and with the font.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        Reword();
    SettingsPage::changeEvent(event);
}

void SettingRowsPage::AddRows(int top)
{
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : engine::SettingRows())
        if (objectName() == QLatin1String(row.tab))
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const SettingRow* a, const SettingRow* b) { return a->place < b->place; });
    for (const SettingRow* row : rows) {
        QLabel* caption = nullptr;
        QList<QAbstractButton*> buttons = RowButtons(this, *row, top, caption);
        m_rows.push_back({row, std::move(buttons), caption});
        top += row->choices.empty() ? Place::CheckHeight : Place::RowHeight;
    }
    Reword();
}

void SettingRowsPage::Fill()
{
    m_filled = m_controller.Pages().State().settings;
    ShowValues(m_filled);
    if (m_startAtLoginBox) {
        m_filledStartAtLogin = m_controller.StartsAtLogin();
        m_startAtLoginBox->setChecked(m_filledStartAtLogin);
    }
}

void SettingRowsPage::ShowValues(const engine::TickerSettings& settings)
{
    for (const auto& [row, buttons, caption] : m_rows) {
        const int value = row->get(settings);
        if (row->choices.empty()) {
            buttons.front()->setChecked(value != 0);
            continue;
        }
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (row->choices[static_cast<size_t>(i)].value == value)
                buttons[i]->setChecked(true);
    }
}

engine::TickerSettings SettingRowsPage::Chosen(engine::TickerSettings settings) const
{
    for (const auto& [row, buttons, caption] : m_rows) {
        if (row->choices.empty()) {
            row->set(settings, buttons.front()->isChecked() ? 1 : 0);
            continue;
        }
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                row->set(settings, row->choices[static_cast<size_t>(i)].value);
    }
    return settings;
}

bool SettingRowsPage::Edited() const
{
    return Chosen(m_filled) != m_filled
        || (m_startAtLoginBox && m_startAtLoginBox->isChecked() != m_filledStartAtLogin);
}

control::SaveOutcome SettingRowsPage::Save()
{
    // Saved even unchanged: the file is written only where it does not say so already (or when
    // there is none), and the settings as the dialog shows them take effect.
    const engine::TickerSettings settings = Chosen(m_controller.Pages().State().settings);
    control::SaveOutcome outcome = m_controller.Pages().SaveChosenSettings(settings);
    if (outcome.IsFailed())
        return outcome;
    m_filled = settings;
    if (!m_startAtLoginBox)
        return outcome;
    const control::SaveOutcome started = m_controller.Pages().SaveStartAtLogin(m_startAtLoginBox->isChecked());
    if (started.IsFailed())
        return started;
    m_filledStartAtLogin = m_startAtLoginBox->isChecked();
    return started.result == control::SaveOutcome::Result::Saved ? started : outcome;
}

} // namespace varnex::ui
