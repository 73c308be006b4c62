#pragma once

#include "engine/Settings.h"
#include "engine/Text.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace varnex::ui {

// The settings dialog: the code list, one control per line of "setting.txt" (from the engine's
// table of settings), start at login, and the about tab.
// Created hidden at start-up, shown modeless from the menu, hidden (never destroyed) on close.
// It keeps its controls' state for the whole run; saving is asked of whoever listens.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesignClientWidth = 472;
    static constexpr int DesignClientHeight = 243;

    explicit SettingsDialog(QWidget* parent = nullptr);

    // Fills the controls: the code list, and the settings as read from the file.
    void LoadSettings(const engine::LineList& codes, const engine::TickerSettings& settings);
    // The settings as the controls stand.
    engine::TickerSettings ChosenSettings() const;
    // Whether the autostart entry exists, for its box.
    void ShowStartAtLogin(bool on);
    // A tab of its own for a capability that keeps its own file, before "关于"; saved on
    // SaveRequested by whoever owns it.
    void AddPage(QWidget* page, const QString& title);
    // The code list as the editor holds it now.
    QString CodeText() const;
    // True when closing now would drop a change the person made and did not save.
    bool HasUnsavedChanges() const;
    bool CodeListEdited() const;
    // The window the dialog opens beside rather than over, when the screen has room.
    void KeepClearOf(const QWidget* window);

public slots:
    // Shows the dialog, in front and active.
    void ShowInFront();
    // The files were written: OK's pending close happens now.
    void OnSettingsSaved();

signals:
    // OK or Apply: the code text to write (already trimmed, as the editor now shows it; a null
    // array when the person did not change the list, which is then left as it is), the settings,
    // and whether the ticker starts at login.
    void SaveRequested(const QByteArray& codeText, const engine::TickerSettings& settings, bool startAtLogin);
    // The code list was edited.
    void CodesEdited(const QString& codeText);
    // The dialog is about to show after being closed: its tabs are to be filled with what is in
    // force now, an edit of the files made meanwhile included.
    void Opening();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveSettings();
    void OnOkClicked();
    void OnApplyClicked();
    void OpenHomePage();
    void UpdateCodeHint();
    void FitContents();

    // Each row of the table with its buttons: a check box, or one radio button per choice.
    struct RowControls
    {
        const engine::SettingRow* row;
        QList<QAbstractButton*> buttons;
    };
    // The table's rows for this tab, stacked from top down.
    void AddRows(QWidget* tab, int top);
    void LoadRows(const engine::TickerSettings& settings);

    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_codeEdit = nullptr;
    std::vector<RowControls> m_rows;
    QCheckBox* m_startAtLoginBox = nullptr;
    QLabel* m_codeHint = nullptr;
    QLabel* m_homePageLink = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_okButton = nullptr;
    bool m_closeAfterSave = false;
    bool m_loading = false;
    bool m_codesEdited = false;     // since the list was loaded or saved
    QString m_loadedCodeText;       // the list as loaded or saved, as the editor shows it
    engine::TickerSettings m_loaded; // the settings the controls were loaded with, or last saved
    bool m_loadedStartAtLogin = false;
    QList<QWidget*> m_pages;        // the capabilities' tabs
    const QWidget* m_keepClearOf = nullptr;
};

} // namespace varnex::ui
