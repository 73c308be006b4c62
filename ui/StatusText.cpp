#include "ui/StatusText.h"
#include "ui/FundWords.h"

#include <QCoreApplication>

#include "ui/InterfaceLanguage.h"
#include "ui/MarketWords.h"

#include "engine/QuoteRefresh.h"
#include "engine/Text.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace varnex::ui {

namespace {

// An instant on the machine's clock, its zone named ("北京时间" where that is the machine's, else
// the zone's abbreviation), with the date when it is not today.
QString MachineTime(engine::market::Instant instant, engine::market::Instant now)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count()).toLocalTime();
    const QDateTime today = QDateTime::fromSecsSinceEpoch(now.time_since_epoch().count()).toLocalTime();
    const engine::Market& china = engine::ChinaMarket();
    const QString zone = at.offsetFromUtc() == engine::market::OffsetAt(china, instant).count() * 60
        ? ClockName(china)
        : at.timeZoneAbbreviation();
    const QString format = at.date() == today.date() ? QStringLiteral("HH:mm:ss") : QCoreApplication::translate("varnex::ui::StatusText", "M月d日 HH:mm:ss");
    return at.toString(format) + QLatin1Char(' ') + zone;
}

} // namespace

QString CodeKindsText(const QString& separator)
{
    QStringList kinds;
    for (const engine::Market& market : engine::Markets())
        kinds << CodeKinds(market);
    return kinds.join(separator.isNull() ? QCoreApplication::translate("varnex::ui::StatusText", "；") : separator);
}

QString MarketTime(const engine::Market& market, engine::market::Instant instant, const QString& format)
{
    const auto offset = engine::market::OffsetAt(market, instant);
    return QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(),
                                         QTimeZone(static_cast<int>(offset.count()) * 60))
        .toString(format);
}

QString StockName(const engine::QuoteLine& line)
{
    // The English interface shows a name in English where the reply gives one.
    if (!line.englishName.empty() && WordsInEnglish())
        return QString::fromStdString(engine::GbkToUtf8(line.englishName)).trimmed();
    return QString::fromStdString(engine::GbkToUtf8(line.name)).trimmed();
}

QString StockTitle(const engine::QuoteLine& line)
{
    const QString code = QString::fromLatin1(line.code.data(), static_cast<qsizetype>(line.code.size()));
    const QString name = StockName(line);
    return name.isEmpty() ? code : name + QLatin1Char(' ') + code;
}

QString NameOnLine(const QString& name)
{
    constexpr int MostHalves = 8;
    QString shown;
    int halves = 0;
    for (const char32_t c : name.toUcs4()) {
        const int width = engine::IsWideCharacter(c) ? 2 : 1;
        if (halves + width > MostHalves)
            break;
        halves += width;
        shown += QString::fromUcs4(&c, 1);
    }
    return shown.trimmed();
}

QString RefreshFailureText(const control::FailedRefresh& failed)
{
    using Kind = engine::RefreshFailure::Kind;
    const engine::RefreshFailure& failure = failed.failure;
    switch (failure.kind) {
    case Kind::CannotConnect:
        return QCoreApplication::translate("varnex::ui::StatusText", "无法连接行情服务器（连接被拒绝）");
    case Kind::HostNotFound:
        return QCoreApplication::translate("varnex::ui::StatusText", "找不到行情服务器");
    case Kind::TimedOut:
        return QCoreApplication::translate("varnex::ui::StatusText", "行情服务器应答超时");
    case Kind::HttpStatus:
        return QCoreApplication::translate("varnex::ui::StatusText", "行情服务器返回 HTTP 状态 %1").arg(failure.status);
    case Kind::TooFewFields:
        return QCoreApplication::translate("varnex::ui::StatusText", "回复第 %1 行的字段不足").arg(failure.line);
    case Kind::PreviousCloseInvalid:
        return QCoreApplication::translate("varnex::ui::StatusText", "回复第 %1 行的昨收价不是数字或为零").arg(failure.line);
    case Kind::PriceInvalid:
        return QCoreApplication::translate("varnex::ui::StatusText", "回复第 %1 行的现价不是数字").arg(failure.line);
    case Kind::NoQuote:
        return QCoreApplication::translate("varnex::ui::StatusText", "没有代码 \"%1\" 的行情").arg(QString::fromLocal8Bit(failure.code.c_str()));
    case Kind::NoAskedQuotes:
        return QCoreApplication::translate("varnex::ui::StatusText", "行情服务器的回复中没有所请求的行情");
    case Kind::Network:
        return QCoreApplication::translate("varnex::ui::StatusText", "网络错误：%1").arg(QString::fromLocal8Bit(failed.reason.c_str()));
    case Kind::Reply:
    case Kind::None:
        break;
    }
    return QCoreApplication::translate("varnex::ui::StatusText", "回复无法读取：%1").arg(QString::fromLocal8Bit(failed.reason.c_str()));
}

QString MissingLineText(const engine::QuoteLine& line)
{
    return QCoreApplication::translate("varnex::ui::StatusText", "%1：行情服务器的回复中没有它的行情").arg(StockTitle(line));
}

QString FaultyLineText(const engine::QuoteLine& line)
{
    using Kind = engine::RefreshFailure::Kind;
    QString reason;
    switch (line.Faulty() ? line.failure.kind : Kind::Reply) {
    case Kind::NoQuote:
        reason = QCoreApplication::translate("varnex::ui::StatusText", "行情服务器没有这个代码的行情");
        break;
    case Kind::TooFewFields:
        reason = QCoreApplication::translate("varnex::ui::StatusText", "回复中它的一行字段不足");
        break;
    case Kind::PreviousCloseInvalid:
        reason = QCoreApplication::translate("varnex::ui::StatusText", "回复中它的昨收价不是数字或为零");
        break;
    case Kind::PriceInvalid:
        reason = QCoreApplication::translate("varnex::ui::StatusText", "回复中它的现价不是数字");
        break;
    default:
        reason = QCoreApplication::translate("varnex::ui::StatusText", "回复中它的一行无法读取");
        break;
    }
    if (!line.shown.empty())
        reason += QCoreApplication::translate("varnex::ui::StatusText", "，显示的是之前的价格");
    return QCoreApplication::translate("varnex::ui::StatusText", "%1：%2").arg(StockTitle(line), reason);
}

QString ExtendedTradeMark(const engine::ExtendedTrade& trade)
{
    const QString session = trade.session == engine::ExtendedTrade::Session::PreMarket ? QCoreApplication::translate("varnex::ui::StatusText", "盘前")
                                                                                        : QCoreApplication::translate("varnex::ui::StatusText", "盘后");
    return session + QLatin1Char(' ') + QString::fromLatin1(trade.price.data(), static_cast<qsizetype>(trade.price.size()));
}

QString ExtendedTradeText(const engine::ExtendedTrade& trade, const engine::Market& market)
{
    const std::string percent = trade.percent.Format(2);
    const QString sign = trade.percent.Sign() > 0 ? QStringLiteral("+") : QString();
    return QStringLiteral("%1 %2%3% %4 %5")
        .arg(ExtendedTradeMark(trade), sign, QString::fromLatin1(percent.data(), static_cast<qsizetype>(percent.size())),
             QString::fromLatin1(trade.time.data(), static_cast<qsizetype>(trade.time.size())), ClockName(market));
}

namespace {

// A traded US line outside the regular session: its trade outside it on a line of its own, or
// that the service that gave the line gives none.
QString ExtendedHoursNote(const engine::QuoteLine& line, engine::market::Instant now)
{
    if (const auto trade = engine::ExtendedTradeOf(line, now))
        return QLatin1Char('\n') + ExtendedTradeText(*trade, *line.market);
    if (line.market->extendedHours && line.service && !line.service->extendedHours
        && !engine::market::IsOpen(*line.market, now))
        return QCoreApplication::translate("varnex::ui::StatusText", "\n%1行情没有盘前盘后价格").arg(ServiceName(*line.service));
    return {};
}

} // namespace

QString LineStockText(const engine::QuoteLine& line, engine::market::Instant now)
{
    if (line.fund && !line.Faulty())
        return FundText(line, now);
    using State = engine::QuoteLine::State;
    switch (line.state) {
    case State::Missing: return MissingLineText(line);
    case State::Faulty: return FaultyLineText(line);
    case State::Recorded: return RecordedLineText(line, now);
    case State::Traded: return StockTitle(line) + ExtendedHoursNote(line, now);
    case State::NoTrade:
    case State::Suspended:
    case State::Delisted: break;
    }
    return NoTradeText(line, now);
}

QString RecordedLineText(const engine::QuoteLine& line, engine::market::Instant now)
{
    if (line.shown.empty())
        return StockTitle(line);
    if (!line.recordedBy)
        return QCoreApplication::translate("varnex::ui::StatusText", "%1：记录的价格，尚无新的行情").arg(StockTitle(line));
    return QCoreApplication::translate("varnex::ui::StatusText", "%1：记录的价格，记于 %2 或更早，尚无新的行情").arg(StockTitle(line), MachineTime(*line.recordedBy, now));
}

QString NoTradeText(const engine::QuoteLine& line, engine::market::Instant now)
{
    const engine::Market& market = *line.market;
    if (line.state == engine::QuoteLine::State::Delisted)
        return QCoreApplication::translate("varnex::ui::StatusText", "%1 已退市：没有新的成交").arg(StockTitle(line));
    if (line.state == engine::QuoteLine::State::Suspended || !engine::NotTradedYet(line, now))
        return QCoreApplication::translate("varnex::ui::StatusText", "%1 停牌：今日没有成交").arg(StockTitle(line));
    const QString pricedBy = QStringLiteral("%1:%2")
                                 .arg(market.pricedBy.count() / 60, 2, 10, QLatin1Char('0'))
                                 .arg(market.pricedBy.count() % 60, 2, 10, QLatin1Char('0'));
    return QCoreApplication::translate("varnex::ui::StatusText", "%1 尚未成交：%2 %3开盘前没有价格")
        .arg(StockTitle(line), pricedBy, ClockName(market));
}

QString ToolTipFor(const control::TickerState& state, engine::market::Instant now)
{
    QStringList lines;
    lines << (state.lastSuccess ? QCoreApplication::translate("varnex::ui::StatusText", "更新于 %1").arg(MachineTime(*state.lastSuccess, now))
                                : QCoreApplication::translate("varnex::ui::StatusText", "尚未更新"));
    // Which service gave the prices, and why another was left aside.
    if (state.lastSuccess && state.source && !state.lastFailure)
        lines << QCoreApplication::translate("varnex::ui::StatusText", "行情来自%1").arg(ServiceName(*state.source));
    const auto serviceSaid = [](const control::FailedRefresh& failed) {
        return failed.service ? QCoreApplication::translate("varnex::ui::StatusText", "%1：%2").arg(ServiceName(*failed.service), RefreshFailureText(failed))
                              : RefreshFailureText(failed);
    };
    for (const control::FailedRefresh& passed : state.passedOver)
        lines << serviceSaid(passed);
    if (state.lastFailure)
        lines << serviceSaid(*state.lastFailure);
    if (state.nextOpen) {
        const engine::Market& market = *state.nextOpenMarket;
        lines << QCoreApplication::translate("varnex::ui::StatusText", "休市中，下次开盘 %1 %2")
                     .arg(MarketTime(market, *state.nextOpen, QCoreApplication::translate("varnex::ui::StatusText", "M月d日 HH:mm")),
                          ClockName(market));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnex::ui
