#pragma once

#include "engine/DataFiles.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "net/HttpClient.h"

#include <QIcon>
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace varnex::ui {

class TickerLabel;

// Registers the icon and logo compiled into this library.
void EnsureResources();

// The program's icon, in all its sizes.
QIcon ApplicationIcon();

// What the ticker window is given. Tests replace the data directory, the GETs and the timings.
struct FormMainSetup
{
    engine::DataFiles files;
    engine::HttpGet quoteGet;      // empty: IdHTTP1
    engine::HttpGet versionGet;    // empty: IdHTTP2
    std::string quoteBaseUrl;      // empty: the build's quote service
    std::string versionCheckUrl;   // empty: the build's web site
    int versionCheckDelayMs = 10000;
};

// The floating ticker: only the black digits show and catch the mouse.
class TFormMain : public QWidget, public engine::TickerWindow
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 629;
    static constexpr int DesignHeight = 107;

    explicit TFormMain(FormMainSetup setup = {});
    ~TFormMain() override;

    void SetSettingsForm(QWidget* form) { m_settingsForm = form; }

    // The first showing: the on-show actions, then centred on the desktop and made visible.
    void ShowFirstTime();
    void FormShow();
    void ApplySettings();
    void RefreshQuotes();
    // Writes "price.txt" now; later calls do nothing. Runs as the window is destroyed. Without
    // reportErrors a failure is dropped (the display may already be gone).
    void SaveHistoryOnce(bool reportErrors = true);

    int TickerFontSize() const override;
    void SetTickerHeight(int pixels) override;
    void ShowTickerText(const std::string& text) override;

    bool IsStayOnTop() const;
    const engine::PriceHistory& History() const { return m_history; }
    char DecimalSeparatorInUse() const { return m_decimalSeparator; }

    TickerLabel* Label1 = nullptr;
    QTimer* Timer = nullptr;
    QTimer* Timer1 = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N4 = nullptr;
    QAction* N3 = nullptr;
    std::unique_ptr<net::HttpClient> IdHTTP1;
    std::unique_ptr<net::HttpClient> IdHTTP2;

public slots:
    void TimerTimer();
    void Timer1Timer();
    void TrayIcon1Click();
    void N1Click();
    void N3Click();
    void N4Click();

signals:
    void QuitRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void SetStayOnTop(bool onTop);
    void SetRefreshInterval(int milliseconds);
    void SetTickerFontSize(int points);
    void UpdateMask();

    engine::DataFiles m_files;
    engine::HttpGet m_quoteGet;
    engine::HttpGet m_versionGet;
    std::string m_quoteBaseUrl;
    std::string m_versionCheckUrl;
    engine::PriceHistory m_history;
    char m_decimalSeparator = '.';
    bool m_historySaved = false;
    bool m_historyUnreadable = false;
    QWidget* m_settingsForm = nullptr;
};

} // namespace varnex::ui
