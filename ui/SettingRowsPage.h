#pragma once

#include "ui/SettingsPage.h"

#include "engine/Settings.h"

#include <QList>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

// A tab of the rows of the engine's table of settings that name it, stacked from the top in their
// places there, whatever their lines in "setting.txt": a check box for a flag, a captioned row of
// choices for the others. The "更多设置" tab has "登录时自动启动" above its rows.
// Saved at every OK and Apply, changed or not (see Save).
class SettingRowsPage : public SettingsPage
{
    Q_OBJECT
public:
    enum class StartAtLogin { Without, Above };

    // tabName: the tab's object name, as the table's rows give it.
    SettingRowsPage(const char* tabName, control::TickerController& controller,
                    StartAtLogin startAtLogin = StartAtLogin::Without, QWidget* parent = nullptr);

    void Fill() override;

protected:
    void changeEvent(QEvent* event) override;

public:
    bool Edited() const override;
    control::SaveOutcome Save() override;

private:
    // Each row with its buttons: a check box, or one radio button per choice.
    struct RowControls
    {
        const engine::SettingRow* row;
        QList<QAbstractButton*> buttons;
        QLabel* caption; // a row of choices'; none for a check box
    };
    // Every control worded in the language in force, the choices of a row placed after its caption
    // and each other, however long their words.
    void Reword();
    void AddRows(int top);
    void ShowValues(const engine::TickerSettings& settings);
    // This tab's rows as chosen, over the others' values.
    engine::TickerSettings Chosen(engine::TickerSettings settings) const;

    control::TickerController& m_controller;
    std::vector<RowControls> m_rows;
    QCheckBox* m_startAtLoginBox = nullptr;
    engine::TickerSettings m_filled; // as filled or last saved
    bool m_filledStartAtLogin = false;
};

} // namespace varnex::ui
