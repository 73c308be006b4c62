#include "ui/SettingWords.h"

#include <utility>

namespace varnex::ui {

namespace {

// The words of the settings' controls, by their object names, and the captions of the rows of
// choices, by their settings.
constexpr std::pair<std::string_view, const char*> ControlWords[] = {
    {"stayOnTopBox", "保持在所有窗口最前"},
    {"every8sButton", "8秒"},
    {"every30sButton", "30秒"},
    {"smallTextButton", "小"},
    {"normalTextButton", "普通"},
    {"largeTextButton", "大"},
    {"tradingHoursBox", "仅在交易时段刷新"},
    {"blackTextButton", "黑色"},
    {"redUpButton", "红涨绿跌"},
    {"greenUpButton", "绿涨红跌"},
    {"whiteTextButton", "白色"},
    {"outlineBox", "描边"},
    {"rememberPlaceBox", "记住窗口位置"},
    {"showNamesBox", "显示名称"},
    {"showDayProfitBox", "显示当日盈亏"},
    {"extendedHoursBox", "显示盘前盘后价格"},
    {"autoSourceButton", "自动"},
    {"firstSourceButton", "只用新浪"},
    {"secondSourceButton", "只用腾讯"},
};
constexpr std::pair<engine::SettingId, const char*> CaptionWords[] = {
    {engine::SettingId::Refresh, "更新频率："},
    {engine::SettingId::Size, "字体大小："},
    {engine::SettingId::Colour, "文字颜色："},
    {engine::SettingId::QuoteSource, "行情来源："},
};

} // namespace

QString ControlText(std::string_view objectName)
{
    for (const auto& [name, words] : ControlWords)
        if (name == objectName)
            return QString::fromUtf8(words);
    return QString::fromLatin1(objectName.data(), static_cast<qsizetype>(objectName.size()));
}

QString CaptionText(engine::SettingId id)
{
    for (const auto& [setting, words] : CaptionWords)
        if (setting == id)
            return QString::fromUtf8(words);
    return {};
}

} // namespace varnex::ui
