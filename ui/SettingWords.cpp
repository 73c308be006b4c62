#include "ui/SettingWords.h"

#include <QCoreApplication>

#include <utility>

namespace varnex::ui {

namespace {

// The words of the settings' controls, by their object names, and the captions of the rows of
// choices, by their settings.
constexpr std::pair<std::string_view, const char*> ControlWords[] = {
    {"stayOnTopBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "保持在所有窗口最前")},
    {"every8sButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "8秒")},
    {"every30sButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "30秒")},
    {"smallTextButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "小")},
    {"normalTextButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "普通")},
    {"largeTextButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "大")},
    {"tradingHoursBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "仅在交易时段刷新")},
    {"blackTextButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "黑色")},
    {"redUpButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "红涨绿跌")},
    {"greenUpButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "绿涨红跌")},
    {"whiteTextButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "白色")},
    {"outlineBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "描边")},
    {"rememberPlaceBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "记住窗口位置")},
    {"showNamesBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "显示名称")},
    {"showDayProfitBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "显示当日盈亏")},
    {"extendedHoursBox", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "显示盘前盘后价格")},
    {"autoSourceButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "自动")},
    {"firstSourceButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "只用新浪")},
    {"secondSourceButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "只用腾讯")},
    {"followSystemLanguageButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "跟随系统")},
    {"chineseButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "中文")},
    {"englishButton", QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "English")},
};
constexpr std::pair<engine::SettingId, const char*> CaptionWords[] = {
    {engine::SettingId::Refresh, QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "更新频率：")},
    {engine::SettingId::Size, QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "字体大小：")},
    {engine::SettingId::Colour, QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "文字颜色：")},
    {engine::SettingId::QuoteSource, QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "行情来源：")},
    {engine::SettingId::Language, QT_TRANSLATE_NOOP("varnex::ui::SettingWords", "界面语言：")},
};

} // namespace

QString ControlText(std::string_view objectName)
{
    for (const auto& [name, words] : ControlWords)
        if (name == objectName)
            return QCoreApplication::translate("varnex::ui::SettingWords", words);
    return QString::fromLatin1(objectName.data(), static_cast<qsizetype>(objectName.size()));
}

QString CaptionText(engine::SettingId id)
{
    for (const auto& [setting, words] : CaptionWords)
        if (setting == id)
            return QCoreApplication::translate("varnex::ui::SettingWords", words);
    return {};
}

} // namespace varnex::ui
