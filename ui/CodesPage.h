#pragma once

#include "ui/SettingsPage.h"

class QLabel;
class QPlainTextEdit;

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

// The "代码设置" tab: the code list, one code a line, with the codes' forms beside it and, while a
// line cannot be a market code, a hint under it. Saved only when the person changed it, so that an
// edit of "code.txt" made meanwhile outside the program stays.
class CodesPage : public SettingsPage
{
    Q_OBJECT
public:
    explicit CodesPage(control::TickerController& controller, QWidget* parent = nullptr);

    void Fill() override;
    // Typed and deleted back to the text as it was filled or saved is no edit.
    bool Edited() const override;
    control::SaveOutcome Save() override;

    // The code list as the editor holds it now.
    QString CodeText() const;

signals:
    // The code list was edited, or filled.
    void CodesEdited(const QString& codeText);

protected:
    void changeEvent(QEvent* event) override;

private:
    void UpdateCodeHint();
    // The help beside the list, and a hint that shows, in the language in force.
    void Reword();
    void ShowText(const QString& text);

    control::TickerController& m_controller;
    QPlainTextEdit* m_codeEdit;
    QLabel* m_codeHint;
    QLabel* m_codeHelp = nullptr;
    bool m_filling = false;
    bool m_edited = false;  // since the list was filled or saved
    QString m_filledText;   // the list as filled or saved, as the editor shows it
};

} // namespace varnex::ui
