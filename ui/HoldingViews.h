#pragma once

#include "control/HoldingsWatcher.h"
#include "engine/Settings.h"
#include "ui/LineFileEditor.h"

#include <QObject>

#include <vector>

namespace varnex::ui {

class ChartHover;
class SettingsDialog;
class TickerWindow;
class TrayIcon;

// The "持仓" tab: "holding.txt", its hint naming each line that does not read (and which token
// is wrong) and each lot whose stock is not in the code list.
class HoldingEditor : public LineFileEditor
{
    Q_OBJECT
public:
    explicit HoldingEditor(QWidget* parent = nullptr);
};

// The hint's lines for the holdings' text and the code list's text.
QStringList HoldingHints(const QString& text, const QString& codes, int most);

// What a held stock made, for its line's tooltip: shares and cost, market value, the day's and the
// total P/L with their percents; figures not made by the last refresh say of when they are.
QString HoldingText(const control::HeldStock& held);

// The day's P/L and the total P/L of all holdings, summed per currency, never across them:
// "当日盈亏 +320.00 CNY，-12.00 HKD". Empty when nothing is reckoned.
QString DayProfitText(const std::vector<control::HeldStock>& stocks);
QString TotalProfitText(const std::vector<control::HeldStock>& stocks);
// +1 when every currency's day sum is a gain, -1 when every one is a loss, else 0.
int DayProfitDirection(const std::vector<control::HeldStock>& stocks);

// How the holdings show: the tab, the figures in each held line's tooltip, the sums in the tray's
// tooltip, and (with "显示当日盈亏") one more ticker line with the day's sum.
class HoldingViews : public QObject
{
    Q_OBJECT
public:
    HoldingViews(control::HoldingsWatcher& watcher, SettingsDialog& settings, TickerWindow& ticker, TrayIcon& tray,
                 ChartHover& chartHover, QObject* parent = nullptr);

public slots:
    void ApplySettings(const engine::TickerSettings& settings);

private:
    void Show();

    control::HoldingsWatcher& m_watcher;
    TickerWindow& m_ticker;
    TrayIcon& m_tray;
    bool m_showDayProfit = false;
};

} // namespace varnex::ui
