/*
 * Declares a dialog whose controls mirror the data files, with one method to fill them and one to
 * write them back. It keeps a reference to the ticker window and asks it to reread the files after
 * a save, so that window must still exist whenever a button is clicked.
 */
#pragma once

#include "engine/DataFiles.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace varnex::ui {

class TFormMain;

// The settings dialog: code list, refresh frequency, text size, stay-on-top, about.
// Created hidden at start-up, shown modeless from the ticker's menu, hidden (never destroyed) on close.
class TFormSetting : public QDialog
{
    Q_OBJECT
public:
    // Client area without the window frame. The fixed button positions rely on it: the rightmost
    // button ends at 393 + 75 = 468.
    static constexpr int DesignClientWidth = 472;
    static constexpr int DesignClientHeight = 243;

    TFormSetting(TFormMain& formMain, engine::DataFiles files = {});

    void LoadSettings();
    void SaveSettings();

    // The widgets belong to Qt's parent tree and go with the dialog; these pointers must not be
    // deleted.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetCode = nullptr;
    QWidget* TabSheetBase = nullptr;
    QWidget* TabSheetAbout = nullptr;
    QPlainTextEdit* MemoCode = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton8s = nullptr;
    QRadioButton* RadioButton30s = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* RadioButton30p = nullptr;
    QRadioButton* RadioButton50p = nullptr;
    QRadioButton* RadioButton80p = nullptr;
    QCheckBox* CheckBoxOntop = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Label8Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QString MemoTextWithCrLf() const;

    TFormMain& m_formMain;
    // The dialog's own copy, which must point to the same directory as the window's for a save to
    // reach the ticker.
    engine::DataFiles m_files;
    bool m_shownBefore = false;
};

} // namespace varnex::ui
