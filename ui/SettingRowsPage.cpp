#include "ui/SettingRowsPage.h"

#include "ui/SettingWords.h"

#include "control/TickerController.h"

#include <QButtonGroup>
#include <QCheckBox>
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

// A row's controls at the top of its place; returns their buttons, in the row's order.
QList<QAbstractButton*> RowButtons(QWidget* tab, const SettingRow& setting, int top)
{
    auto* row = new QWidget(tab);
    QList<QAbstractButton*> buttons;
    if (setting.choices.empty()) {
        row->setGeometry(0, top, Place::RowWidth, Place::CheckHeight);
        auto* box = new QCheckBox(ControlText(setting.objectName), row);
        box->setObjectName(QLatin1String(setting.objectName));
        box->setGeometry(Place::CheckBox);
        return {box};
    }
    row->setGeometry(0, top, Place::RowWidth, Place::RowHeight);
    (new QLabel(CaptionText(setting.id), row))->setGeometry(Place::RowCaption);
    auto* group = new QButtonGroup(row);
    QRect buttonPlace = Place::FirstChoice;
    for (const auto& choice : setting.choices) {
        auto* button = new QRadioButton(ControlText(choice.objectName), row);
        button->setObjectName(QLatin1String(choice.objectName));
        button->setGeometry(buttonPlace);
        group->addButton(button);
        buttons << button;
        buttonPlace.translate(Place::ChoiceStep, 0);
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
    m_startAtLoginBox = new QCheckBox(QStringLiteral("登录时自动启动"), this);
    m_startAtLoginBox->setObjectName(QStringLiteral("startAtLoginBox"));
    m_startAtLoginBox->setGeometry(Place::StartAtLogin);
    AddRows(Place::RowsUnderStartAtLogin);
}

void SettingRowsPage::AddRows(int top)
{
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : engine::SettingRows())
        if (objectName() == QLatin1String(row.tab))
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const SettingRow* a, const SettingRow* b) { return a->place < b->place; });
    for (const SettingRow* row : rows) {
        m_rows.push_back({row, RowButtons(this, *row, top)});
        top += row->choices.empty() ? Place::CheckHeight : Place::RowHeight;
    }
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
    for (const auto& [row, buttons] : m_rows) {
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
    for (const auto& [row, buttons] : m_rows) {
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
