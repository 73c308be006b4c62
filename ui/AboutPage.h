#pragma once

#include "ui/SettingsPage.h"

class QLabel;

namespace varnex::ui {

// The "关于" tab: the logo, the program's name and version, and its home page, opened in the
// browser when clicked. Nothing on it is saved.
class AboutPage : public SettingsPage
{
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

    void Fill() override {}
    bool Edited() const override { return false; }
    control::SaveOutcome Save() override { return control::SaveOutcome::NothingToSave(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption in the language in force, the link after it.
    void Reword();

    QLabel* m_linkCaption = nullptr;
    QLabel* m_homePageLink = nullptr;
};

} // namespace varnex::ui
