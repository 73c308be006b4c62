#include "ui/MarketWords.h"

#include <QCoreApplication>

#include <string_view>

namespace varnex::ui {

namespace {

struct MarketWords
{
    std::string_view id;
    const char* clockName;
    const char* codeKinds;
};
constexpr MarketWords MarketWordTable[] = {
    {"cn", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "北京时间"),
     QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "沪深京 sh、sz、bj 加 6 位数字")},
    {"hk", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "香港时间"),
     QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "港股 hk 加 5 位数字或指数名（hkHSI）")},
    {"us", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "纽约时间"),
     QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "美股 gb_ 加小写代码（gb_aapl）")},
    {"fund", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "北京时间"),
     QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "场外基金 of 加 6 位数字（of110022）")},
};

struct ServiceWords
{
    std::string_view id;
    const char* name;
};
constexpr ServiceWords ServiceWordTable[] = {{"first", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "新浪")},
                                             {"second", QT_TRANSLATE_NOOP("varnex::ui::MarketWords", "腾讯")}};

const MarketWords& WordsOf(const engine::Market& market)
{
    for (const MarketWords& words : MarketWordTable)
        if (words.id == market.id)
            return words;
    return MarketWordTable[0];
}

} // namespace

QString ClockName(const engine::Market& market)
{
    return QCoreApplication::translate("varnex::ui::MarketWords", WordsOf(market).clockName);
}

QString CodeKinds(const engine::Market& market)
{
    return QCoreApplication::translate("varnex::ui::MarketWords", WordsOf(market).codeKinds);
}

QString ServiceName(const engine::QuoteService& service)
{
    for (const ServiceWords& words : ServiceWordTable)
        if (words.id == service.id)
            return QCoreApplication::translate("varnex::ui::MarketWords", words.name);
    return QString::fromUtf8(service.id.data(), static_cast<qsizetype>(service.id.size()));
}

} // namespace varnex::ui
