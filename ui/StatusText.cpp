#include "ui/StatusText.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace varnex::ui {

namespace {

QString LocalTime(engine::market::Instant instant, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count()).toLocalTime().toString(format);
}

// A time of the market's, on the market's own clock (UTC+8 all year), whatever the machine's zone.
QString ChinaTime(engine::market::Instant instant, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(), QTimeZone(8 * 3600))
        .toString(format);
}

} // namespace

QString RefreshFailureText(const control::FailedRefresh& failed)
{
    using Kind = engine::RefreshFailure::Kind;
    const engine::RefreshFailure& failure = failed.failure;
    switch (failure.kind) {
    case Kind::CannotConnect:
        return QStringLiteral("无法连接行情服务器（连接被拒绝）");
    case Kind::HostNotFound:
        return QStringLiteral("找不到行情服务器");
    case Kind::TimedOut:
        return QStringLiteral("行情服务器应答超时");
    case Kind::HttpStatus:
        return QStringLiteral("行情服务器返回 HTTP 状态 %1").arg(failure.status);
    case Kind::TooFewFields:
        return QStringLiteral("回复第 %1 行不足五个字段").arg(failure.line);
    case Kind::PreviousCloseInvalid:
        return QStringLiteral("回复第 %1 行的昨收价不是数字或为零").arg(failure.line);
    case Kind::NoQuote:
        return QStringLiteral("没有代码 \"%1\" 的行情").arg(QString::fromLocal8Bit(failure.code.c_str()));
    case Kind::Network:
        return QStringLiteral("网络错误：%1").arg(QString::fromLocal8Bit(failed.reason.c_str()));
    case Kind::Reply:
    case Kind::None:
        break;
    }
    return QStringLiteral("回复无法读取：%1").arg(QString::fromLocal8Bit(failed.reason.c_str()));
}

QString NoTradeText(const engine::QuoteLine& line, engine::market::Instant now)
{
    const QString code = QString::fromLocal8Bit(std::string(engine::CodeOfKey(line.key)).c_str());
    return engine::NotTradedYet(line, now) ? QStringLiteral("%1 尚未成交：09:30 开盘前没有价格").arg(code)
                                           : QStringLiteral("%1 停牌：今日没有成交").arg(code);
}

QString ToolTipFor(const control::TickerState& state)
{
    QStringList lines;
    lines << (state.lastSuccess ? QStringLiteral("更新于 %1").arg(LocalTime(*state.lastSuccess, QStringLiteral("HH:mm:ss")))
                                : QStringLiteral("尚未更新"));
    if (state.lastFailure)
        lines << RefreshFailureText(*state.lastFailure);
    if (state.nextOpen)
        lines << QStringLiteral("休市中，下次开盘 %1 北京时间").arg(ChinaTime(*state.nextOpen, QStringLiteral("M月d日 HH:mm")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnex::ui
