#pragma once

#include "engine/Settings.h"
#include "engine/Text.h"

#include <QByteArray>
#include <QDialog>

#include <array>
#include <utility>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace varnex::ui {

// The settings dialog: code list, refresh frequency, text size, stay-on-top, about.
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

public slots:
    // Shows the dialog, in front and active.
    void ShowInFront();
    // The files were written: OK's pending close happens now.
    void OnSettingsSaved();

signals:
    // OK or Apply: the code text to write (already trimmed, as the editor now shows it), the
    // settings, and whether the ticker starts at login.
    void SaveRequested(const QByteArray& codeText, const engine::TickerSettings& settings, bool startAtLogin);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveSettings();
    void OnOkClicked();
    void OnApplyClicked();
    void OpenHomePage();
    void UpdateCodeHint();

    // Each choice group's buttons with the values they stand for, stated once for loading and saving.
    using RefreshGroup = std::array<std::pair<QRadioButton*, engine::RefreshChoice>, 2>;
    using SizeGroup = std::array<std::pair<QRadioButton*, engine::SizeChoice>, 3>;
    using ColourGroup = std::array<std::pair<QRadioButton*, engine::TextColour>, 4>;
    RefreshGroup RefreshButtons() const;
    SizeGroup SizeButtons() const;
    ColourGroup ColourButtons() const;

    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_codeEdit = nullptr;
    QRadioButton* m_every8sButton = nullptr;
    QRadioButton* m_every30sButton = nullptr;
    QRadioButton* m_smallTextButton = nullptr;
    QRadioButton* m_normalTextButton = nullptr;
    QRadioButton* m_largeTextButton = nullptr;
    QCheckBox* m_stayOnTopBox = nullptr;
    QCheckBox* m_startAtLoginBox = nullptr;
    QCheckBox* m_tradingHoursBox = nullptr;
    QRadioButton* m_blackTextButton = nullptr;
    QRadioButton* m_redUpButton = nullptr;
    QRadioButton* m_greenUpButton = nullptr;
    QRadioButton* m_whiteTextButton = nullptr;
    QCheckBox* m_outlineBox = nullptr;
    QLabel* m_codeHint = nullptr;
    QLabel* m_homePageLink = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_okButton = nullptr;
    bool m_closeAfterSave = false;
    bool m_shownBefore = false;
};

} // namespace varnex::ui
