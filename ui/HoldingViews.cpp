#include "ui/HoldingViews.h"

#include <QCoreApplication>

#include "ui/ChartHover.h"
#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include "engine/Holdings.h"
#include "engine/Markets.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace varnex::ui {

namespace {

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Amount(engine::Decimal amount)
{
    return QString::fromStdString(engine::SignedAmount(amount));
}

QString Percent(engine::Decimal percent)
{
    return Amount(percent) + QLatin1Char('%');
}

QString FaultText(int number, engine::HoldingFault fault, const std::string& faultToken)
{
    using engine::HoldingFault;
    const QString where = QCoreApplication::translate("varnex::ui::HoldingViews", "第 %1 行：").arg(number);
    const QString token = QuotedToken(faultToken);
    switch (fault) {
    case HoldingFault::Code:
        return where + QCoreApplication::translate("varnex::ui::HoldingViews", "%1 不是可用的代码").arg(token);
    case HoldingFault::Shares:
        return where
            + (faultToken.empty()
                   ? QCoreApplication::translate("varnex::ui::HoldingViews", "缺少股数")
                   : QCoreApplication::translate("varnex::ui::HoldingViews", "%1 不是大于零、至多 %2 位的整数股数").arg(token).arg(engine::MostShareDigits));
    case HoldingFault::FundShares:
        return where
            + (faultToken.empty() ? QCoreApplication::translate("varnex::ui::HoldingViews", "缺少份额")
                                  : QCoreApplication::translate("varnex::ui::HoldingViews",
                                                                "%1 不是大于零、至多 %2 位整数和 2 位小数的基金份额")
                                        .arg(token)
                                        .arg(engine::MostShareDigits - 2));
    case HoldingFault::Cost:
        return where
            + (faultToken.empty() ? QCoreApplication::translate("varnex::ui::HoldingViews", "缺少成本价")
                                  : QCoreApplication::translate("varnex::ui::HoldingViews", "%1 不是大于零、至多 %2 位整数和 4 位小数的成本价")
                                        .arg(token)
                                        .arg(engine::MostCostDigits));
    case HoldingFault::Date:
        return where + QCoreApplication::translate("varnex::ui::HoldingViews", "%1 不是买入日期（如 2026-12-16）").arg(token);
    case HoldingFault::Extra:
        return where + QCoreApplication::translate("varnex::ui::HoldingViews", "多余的 %1").arg(token);
    case HoldingFault::None:
        break;
    }
    return {};
}

// What a figure too large to be formed shows instead.
QString NoFigure()
{
    return QCoreApplication::translate("varnex::ui::HoldingViews", "—（数额过大，无法计算）");
}
// What a day's figure shows when the price is a recorded one, with no previous close to count from.
QString NoDayFigure()
{
    return QCoreApplication::translate("varnex::ui::HoldingViews", "—（记录的价格没有昨收）");
}
// Figures as of the prices the history recorded, before any reply.
QString RecordedMark()
{
    return QCoreApplication::translate("varnex::ui::HoldingViews", "（按记录的价格计算）");
}

// A currency's sum, or none when a figure in it cannot be formed.
struct CurrencySum
{
    std::string_view currency;
    std::optional<engine::Decimal> sum;
    bool recorded = false; // a day's sum with a stock priced from a record: it has none
};

// The sums of each currency, in the markets' order.
std::vector<CurrencySum> Sums(const std::vector<control::HeldStock>& stocks, bool day)
{
    std::vector<CurrencySum> sums;
    for (const engine::Market& market : engine::Markets()) {
        // One sum a currency, whichever markets share it (funds and Shanghai's stocks).
        if (std::any_of(sums.begin(), sums.end(), [&](const CurrencySum& summed) { return summed.currency == market.currency; }))
            continue;
        bool held = false;
        bool recorded = false;
        std::optional<engine::Decimal> sum = engine::Decimal();
        for (const control::HeldStock& stock : stocks) {
            if (stock.reckoning.market->currency != market.currency)
                continue;
            held = true;
            recorded = recorded || (day && stock.reckoning.recorded);
            if (!sum || stock.reckoning.overflow || (day && stock.reckoning.recorded)) {
                sum.reset();
                continue;
            }
            try {
                sum = *sum + (day ? stock.reckoning.dayProfit : stock.reckoning.totalProfit);
            } catch (const std::exception&) {
                sum.reset();
            }
        }
        if (held)
            sums.push_back({market.currency, sum, recorded});
    }
    return sums;
}

QString SumsText(const QString& caption, const std::vector<CurrencySum>& sums, const std::vector<control::HeldStock>& stocks)
{
    if (sums.empty())
        return {};
    // No previous close in any record: one dash and the reason, not one for each currency.
    if (std::all_of(sums.begin(), sums.end(), [](const CurrencySum& s) { return !s.sum && s.recorded; }))
        return caption + QLatin1Char(' ') + NoDayFigure();
    QStringList parts;
    for (const auto& [currency, sum, recorded] : sums)
        parts << (sum ? Amount(*sum) : recorded ? QStringLiteral("—") : NoFigure()) + QLatin1Char(' ') + Text(currency);
    // During an outage, or from recorded prices: said, as on each stock's own figures.
    const bool current = std::all_of(stocks.begin(), stocks.end(), [](const control::HeldStock& held) { return held.current; });
    const bool recorded =
        std::any_of(stocks.begin(), stocks.end(), [](const control::HeldStock& held) { return held.reckoning.recorded; });
    return caption + QLatin1Char(' ') + parts.join(QCoreApplication::translate("varnex::ui::HoldingViews", "，"))
        + (current ? QString() : recorded ? RecordedMark() : QCoreApplication::translate("varnex::ui::HoldingViews", "（按此前的行情计算）"));
}

} // namespace

QStringList HoldingHints(const QString& text, const QString& codes, int most)
{
    // Only the lines that have a hint, and of each only what the hint needs: a million lots are
    // read at every keystroke, and none of them is kept.
    struct HintedLine
    {
        int number;
        engine::HoldingFault fault;
        std::string text; // the token at fault, else the lot's code
    };
    const QByteArray bytes = text.toLocal8Bit();
    const std::string_view read(bytes.constData(), static_cast<size_t>(bytes.size()));
    const QSet<quint64> listed = ListedCodes(codes);
    std::vector<HintedLine> hinted;
    engine::ForEachHoldingLine(read, [&](engine::HoldingLine&& line) {
        // Blank lines, comments and the lots of listed codes have none.
        if (line.fault == engine::HoldingFault::None
            && (!line.item || listed.contains(engine::CodeNumber(line.item->code))))
            return;
        if (hinted.empty()) // room for all at once, not copied as it grows
            hinted.reserve(static_cast<size_t>(std::count(read.begin(), read.end(), '\n')) + 1);
        hinted.push_back({line.number, line.fault, std::move(line.item ? line.item->code : line.token)});
    });
    return LineHints(
        hinted, codes, most, QCoreApplication::translate("varnex::ui::HoldingViews", "没有行情可算"),
        [](const HintedLine& line) { return line.fault == engine::HoldingFault::None ? &line.text : nullptr; },
        [](const HintedLine& line) { return FaultText(line.number, line.fault, line.text); });
}

HoldingEditor::HoldingEditor(QWidget* parent)
    : LineFileEditor(QStringLiteral("holdings"),
                     QT_TRANSLATE_NOOP("varnex::ui::LineFileEditor",
                                       "一行一笔持仓：代码 股数 成本价 [买入日期]\n如：\nsh600000 1000 10.52\nhk00700 200 388.4 2026-12-16"),
                     &HoldingHints, parent)
{
}

QString HoldingText(const control::HeldStock& held)
{
    const engine::Reckoning& r = held.reckoning;
    QStringList lines;
    if (r.overflow) {
        lines << QCoreApplication::translate("varnex::ui::HoldingViews", "持仓盈亏 ") + NoFigure();
    } else {
        const QString shares = QString::fromStdString(r.SharesText());
        const QString cost = QString::fromStdString(r.AverageCost().Format(4));
        lines << (r.market->funds ? QCoreApplication::translate("varnex::ui::HoldingViews", "持有 %1 份，成本 %2").arg(shares, cost)
                                  : QCoreApplication::translate("varnex::ui::HoldingViews", "持仓 %1 股，成本 %2").arg(shares, cost));
        lines << QCoreApplication::translate("varnex::ui::HoldingViews", "市值 %1 %2").arg(QString::fromStdString(r.marketValue.Format(2)), Text(r.market->currency));
        lines << (r.recorded ? QCoreApplication::translate("varnex::ui::HoldingViews", "当日盈亏 ") + NoDayFigure()
                             : QCoreApplication::translate("varnex::ui::HoldingViews", "当日盈亏 %1（%2）").arg(Amount(r.dayProfit), Percent(r.DayPercent())));
        lines << QCoreApplication::translate("varnex::ui::HoldingViews", "总盈亏 %1（%2）").arg(Amount(r.totalProfit), Percent(r.TotalPercent()));
        // A fund's figures are those of its NAV, never of the day's estimate.
        if (r.market->funds && !r.tradeDate.empty())
            lines << QCoreApplication::translate("varnex::ui::HoldingViews", "按 %1 的净值计算，不含当日估值").arg(QString::fromStdString(r.tradeDate));
    }
    if (!held.current)
        lines << (r.recorded ? RecordedMark()
                  : r.tradeDate.empty() ? QCoreApplication::translate("varnex::ui::HoldingViews", "（按此前的行情计算）")
                                      : QCoreApplication::translate("varnex::ui::HoldingViews", "（按 %1 %2 的行情计算）")
                                            .arg(QString::fromStdString(r.tradeDate), QString::fromStdString(r.tradeTime))
                                            .replace(QStringLiteral("  "), QStringLiteral(" ")));
    return lines.join(QLatin1Char('\n'));
}

QString DayProfitText(const std::vector<control::HeldStock>& stocks)
{
    return SumsText(QCoreApplication::translate("varnex::ui::HoldingViews", "当日盈亏"), Sums(stocks, true), stocks);
}

QString TotalProfitText(const std::vector<control::HeldStock>& stocks)
{
    return SumsText(QCoreApplication::translate("varnex::ui::HoldingViews", "总盈亏"), Sums(stocks, false), stocks);
}

int DayProfitDirection(const std::vector<control::HeldStock>& stocks)
{
    const auto sums = Sums(stocks, true);
    if (sums.empty() || !sums.front().sum)
        return 0;
    const int first = sums.front().sum->Rounded(2).Sign();
    for (const CurrencySum& each : sums)
        if (!each.sum || each.sum->Rounded(2).Sign() != first)
            return 0;
    return first;
}

HoldingViews::HoldingViews(control::HoldingsWatcher& watcher, SettingsDialog& settings, TickerWindow& ticker, TrayIcon& tray,
                           ChartHover& chartHover, QObject* parent)
    : QObject(parent)
    , m_watcher(watcher)
    , m_ticker(ticker)
    , m_tray(tray)
{
    AddLineFilePage(settings, QT_TRANSLATE_NOOP("varnex::ui::SettingsDialog", "持仓"), new HoldingEditor, watcher.File());
    connect(&watcher, &control::HoldingsWatcher::Changed, this, &HoldingViews::Show);
    connect(&ticker, &TickerWindow::LanguageChanged, this, &HoldingViews::Show);
    chartHover.SetLineNote([&watcher](const engine::QuoteLine& line) {
        const control::HeldStock* held = watcher.Find(line.code);
        return held ? HoldingText(*held) : QString();
    });
}

void HoldingViews::ApplySettings(const engine::TickerSettings& settings)
{
    m_showDayProfit = settings.showDayProfit;
    Show();
}

void HoldingViews::Show()
{
    const auto& stocks = m_watcher.Stocks();
    QStringList note;
    for (const QString& sum : {DayProfitText(stocks), TotalProfitText(stocks)})
        if (!sum.isEmpty())
            note << sum;
    m_tray.SetToolTipNote(note.join(QLatin1Char('\n')));
    m_ticker.SetExtraLine(m_showDayProfit ? DayProfitText(stocks) : QString(), DayProfitDirection(stocks));
}

} // namespace varnex::ui
