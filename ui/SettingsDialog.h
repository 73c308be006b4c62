#pragma once

#include <QDialog>
#include <QHash>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

class CodesPage;
class SettingsPage;

// The settings dialog: a tab per page (the code list, the settings' rows, the capabilities' files,
// about), and the buttons that have every page save.
// Created hidden at start-up, shown modeless from the menu, hidden (never destroyed) on close.
// It keeps its pages' state for the whole run.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesignClientWidth = 472;
    static constexpr int DesignClientHeight = 243;

    // controller: what the code list's and the settings' pages show and save through.
    explicit SettingsDialog(control::TickerController& controller, QWidget* parent = nullptr);

    // A tab for a page, before "关于"; filled at once. title: the tab's words, as a source text of
    // this class's translations (QT_TRANSLATE_NOOP("varnex::ui::SettingsDialog", ...)).
    void AddPage(SettingsPage* page, const char* title);
    // Every page shows what is in force now, any edit dropped.
    void FillPages();
    // The code list as its page holds it now.
    QString CodeText() const;
    // True when closing now would drop a change the person made and did not save.
    bool HasUnsavedChanges() const;
    // The window the dialog opens beside rather than over, when the screen has room.
    void KeepClearOf(const QWidget* window);

public slots:
    // Shows the dialog, in front and active.
    void ShowInFront();

signals:
    // OK or Apply had every page save: what they saved is to take effect. Sent whether or not a
    // page failed.
    void PagesSaved();
    // The code list was edited.
    void CodesEdited(const QString& codeText);
    // The dialog is about to show after being closed: its pages are to be filled with what is in
    // force now, an edit of the files made meanwhile included.
    void Opening();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void AppendPage(SettingsPage* page, const char* title);
    // The tabs' and the buttons' words in the language in force.
    void Reword();
    QWidget* ButtonPanel();
    QList<SettingsPage*> Pages() const;
    // Has every page save, whatever the others' outcomes; true when none failed. A failure is
    // reported and its page brought to the front, its edit kept.
    bool SavePages();
    void OnOkClicked();
    void FitContents();
    void PlaceBesideTicker(const QSize& frame, const QRect& area);

    QTabWidget* m_tabs = nullptr;
    CodesPage* m_codes = nullptr;
    QHash<const QWidget*, const char*> m_titles; // each page's tab, as a source text
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_okButton = nullptr;
    const QWidget* m_keepClearOf = nullptr;
};

} // namespace varnex::ui
