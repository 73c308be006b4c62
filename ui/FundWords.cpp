#include "ui/FundWords.h"

#include "ui/MarketWords.h"
#include "ui/StatusText.h"

#include <QCoreApplication>
#include <QStringList>

namespace varnex::ui {

namespace {

QString Latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Signed(const std::string& percent)
{
    return (percent.empty() || percent.front() == '-' || percent == "0.00" ? QString() : QStringLiteral("+")) + Latin(percent);
}

} // namespace

QString MoneyFundLine(const engine::QuoteLine& line)
{
    const engine::FundQuote& fund = *line.fund;
    return QCoreApplication::translate("varnex::ui::FundWords", "七日年化 %1% 万份收益 %2").arg(Latin(fund.yield.text), Latin(fund.income.text));
}

QString FundMarks(const engine::QuoteLine& line, engine::market::Instant now)
{
    QString marks;
    if (!line.fund || line.Faulty() || line.fund->moneyMarket)
        return marks;
    if (const auto estimate = engine::FundEstimateOf(line, now))
        marks += QCoreApplication::translate("varnex::ui::FundWords", " 估 %1").arg(Latin(estimate->price));
    if (engine::NavIsLate(line, now))
        marks += QCoreApplication::translate("varnex::ui::FundWords", " 净值日 %1").arg(Latin(std::string_view(line.fund->navDate).substr(5)));
    return marks;
}

QString FundText(const engine::QuoteLine& line, engine::market::Instant now)
{
    const engine::FundQuote& fund = *line.fund;
    QStringList lines{StockTitle(line)};
    if (fund.moneyMarket) {
        lines << QCoreApplication::translate("varnex::ui::FundWords", "货币基金：七日年化 %1%，万份收益 %2 元（%3）")
                     .arg(Latin(fund.yield.text), Latin(fund.income.text), Latin(fund.navDate));
        return lines.join(QLatin1Char('\n'));
    }
    if (const auto estimate = engine::FundEstimateOf(line, now))
        lines << QCoreApplication::translate("varnex::ui::FundWords", "显示估值 %1 %2%，%3 %4 估算，不是净值")
                     .arg(Latin(estimate->price), Signed(estimate->percent), Latin(estimate->time), ClockName(*line.market));
    if (!line.Text(engine::Figure::Price).empty())
        lines << QCoreApplication::translate("varnex::ui::FundWords", "最新净值 %1 %2%，净值日期 %3")
                     .arg(Latin(line.Text(engine::Figure::Price)), Signed(line.percent), Latin(fund.navDate));
    if (engine::NavIsLate(line, now))
        lines << QCoreApplication::translate("varnex::ui::FundWords", "净值晚于 %1 未公布，显示的是 %2 的净值")
                     .arg(Latin(engine::ExpectedNavDate(now)), Latin(fund.navDate));
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnex::ui
