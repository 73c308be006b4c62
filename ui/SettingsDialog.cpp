#include "ui/SettingsDialog.h"

#include "ui/TickerWindow.h"

#include "engine/DataFiles.h"
#include "platform/Desktop.h"
#include "varnex/BuildConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace varnex::ui {

namespace {

// Where the controls sit, in their parent's pixels. A label placed by a point is sized to its text.
namespace Place {
constexpr int CodeEditWidth = 241;
constexpr QPoint CodeHelp{268 - CodeEditWidth, 15}; // beside the editor, 268 from the tab's edge
constexpr int RowHeight = 41;                        // the basic tab's rows and the button panel
constexpr QRect RefreshRow{0, 0, 460, RowHeight};
constexpr QRect SizeRow{0, RowHeight, 460, RowHeight};
constexpr QRect RowCaption{16, 12, 70, 17};
constexpr QRect FirstChoice{96, 11, 80, 19};
constexpr int ChoiceStep = 88;
constexpr QRect StayOnTop{16, 2 * RowHeight + 8, 300, 19};
constexpr QRect StartAtLogin{16, 12, 300, 19}; // the first row of the "更多设置" tab
constexpr QRect TradingHoursOnly{16, 40, 300, 19};
constexpr QRect ColourRow{0, 62, 460, RowHeight};
constexpr QRect Outline{16, 62 + RowHeight + 4, 300, 19};
constexpr QRect Logo{16, 24, 64, 64};
constexpr QPoint ProgramName{96, 28};
constexpr int VersionGap = 8, VersionTop = 36;
constexpr QPoint HomePageCaption{96, 66};
constexpr int LinkGap = 2, LinkTop = 65;
constexpr QRect CloseButton{210, 6, 75, 25};
constexpr QRect ApplyButton{301, 6, 75, 25};
constexpr QRect OkButton{393, 6, 75, 25};
} // namespace Place

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QString FromBytes(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString HomePageUrl()
{
    return QString::fromLatin1(config::HomePageUrl.data(), static_cast<qsizetype>(config::HomePageUrl.size()));
}

QLabel* LabelAt(const QString& text, QWidget* parent, const QPoint& topLeft)
{
    auto* label = new QLabel(text, parent);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

// A row of the basic tab: a caption and radio buttons side by side, one choice group.
QWidget* ChoiceRow(QWidget* parent, const QRect& place, const QString& caption,
                   std::initializer_list<std::pair<QRadioButton**, QString>> buttons)
{
    auto* row = new QWidget(parent);
    row->setGeometry(place);
    (new QLabel(caption, row))->setGeometry(Place::RowCaption);
    auto* group = new QButtonGroup(row);
    QRect buttonPlace = Place::FirstChoice;
    for (const auto& [button, text] : buttons) {
        *button = new QRadioButton(text, row);
        (*button)->setGeometry(buttonPlace);
        group->addButton(*button);
        buttonPlace.translate(Place::ChoiceStep, 0);
    }
    return row;
}

// A choice group: each button and the value it stands for.
template <typename Value, size_t N>
using ChoiceButtons = std::array<std::pair<QRadioButton*, Value>, N>;

template <typename Value, size_t N>
void Select(const ChoiceButtons<Value, N>& group, Value value)
{
    for (const auto& [button, stands] : group)
        if (stands == value)
            button->setChecked(true);
}

// The value of the checked button, or the default when none is.
template <typename Value, size_t N>
Value Chosen(const ChoiceButtons<Value, N>& group, Value fallback)
{
    for (const auto& [button, stands] : group)
        if (button->isChecked())
            return stands;
    return fallback;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    EnsureResources();
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Varnex"));
    setModal(false);
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    resize(DesignClientWidth, DesignClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(m_tabs, 1);

    // Codes: the editor along the left edge, the help beside it.
    auto* codesTab = new QWidget;
    codesTab->setObjectName(QStringLiteral("codesTab"));
    m_tabs->addTab(codesTab, QStringLiteral("代码设置"));
    auto* codeLayout = new QHBoxLayout(codesTab);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    m_codeEdit = new QPlainTextEdit(codesTab);
    m_codeEdit->setObjectName(QStringLiteral("codeEdit"));
    m_codeEdit->setFixedWidth(Place::CodeEditWidth);
    m_codeEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_codeEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Under the editor, only while a line cannot be a market code.
    auto* codeColumn = new QVBoxLayout;
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(2);
    codeColumn->addWidget(m_codeEdit, 1);
    m_codeHint = new QLabel(codesTab);
    m_codeHint->setObjectName(QStringLiteral("codeHint"));
    m_codeHint->setStyleSheet(QStringLiteral("color: #b00000"));
    m_codeHint->setFixedWidth(Place::CodeEditWidth + 200);
    m_codeHint->hide();
    codeColumn->addWidget(m_codeHint);
    codeLayout->addLayout(codeColumn);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, &SettingsDialog::UpdateCodeHint);
    auto* helpArea = new QWidget(codesTab);
    codeLayout->addWidget(helpArea, 1);
    LabelAt(QStringLiteral("一行一个代码：\n\n如：\n沪证,sh+代码\nsh000001 （上证指数）\nsh601299  （中国北车）\n\n"
                           "深证,sz+代码\nsz399001 （深证成指）\nsz002315 （焦点科技）"),
            helpArea, Place::CodeHelp);

    // Basic
    auto* basicTab = new QWidget;
    basicTab->setObjectName(QStringLiteral("basicTab"));
    m_tabs->addTab(basicTab, QStringLiteral("基本设置"));
    ChoiceRow(basicTab, Place::RefreshRow, QStringLiteral("更新频率："),
              {{&m_every8sButton, QStringLiteral("8秒")}, {&m_every30sButton, QStringLiteral("30秒")}});
    ChoiceRow(basicTab, Place::SizeRow, QStringLiteral("字体大小："),
              {{&m_smallTextButton, QStringLiteral("小")},
               {&m_normalTextButton, QStringLiteral("普通")},
               {&m_largeTextButton, QStringLiteral("大")}});
    m_every8sButton->setObjectName(QStringLiteral("every8sButton"));
    m_every30sButton->setObjectName(QStringLiteral("every30sButton"));
    m_smallTextButton->setObjectName(QStringLiteral("smallTextButton"));
    m_normalTextButton->setObjectName(QStringLiteral("normalTextButton"));
    m_largeTextButton->setObjectName(QStringLiteral("largeTextButton"));
    m_every30sButton->setChecked(true);
    m_normalTextButton->setChecked(true);
    m_stayOnTopBox = new QCheckBox(QStringLiteral("保持在所有窗口最前"), basicTab);
    m_stayOnTopBox->setObjectName(QStringLiteral("stayOnTopBox"));
    m_stayOnTopBox->setGeometry(Place::StayOnTop);

    // More: what the ticker has gained since the basic tab was laid out.
    auto* moreTab = new QWidget;
    moreTab->setObjectName(QStringLiteral("moreTab"));
    m_tabs->addTab(moreTab, QStringLiteral("更多设置"));
    m_startAtLoginBox = new QCheckBox(QStringLiteral("登录时自动启动"), moreTab);
    m_startAtLoginBox->setObjectName(QStringLiteral("startAtLoginBox"));
    m_startAtLoginBox->setGeometry(Place::StartAtLogin);
    m_tradingHoursBox = new QCheckBox(QStringLiteral("仅在交易时段刷新"), moreTab);
    m_tradingHoursBox->setObjectName(QStringLiteral("tradingHoursBox"));
    m_tradingHoursBox->setGeometry(Place::TradingHoursOnly);
    ChoiceRow(moreTab, Place::ColourRow, QStringLiteral("文字颜色："),
              {{&m_blackTextButton, QStringLiteral("黑色")},
               {&m_redUpButton, QStringLiteral("红涨绿跌")},
               {&m_greenUpButton, QStringLiteral("绿涨红跌")},
               {&m_whiteTextButton, QStringLiteral("白色")}});
    m_blackTextButton->setObjectName(QStringLiteral("blackTextButton"));
    m_redUpButton->setObjectName(QStringLiteral("redUpButton"));
    m_greenUpButton->setObjectName(QStringLiteral("greenUpButton"));
    m_whiteTextButton->setObjectName(QStringLiteral("whiteTextButton"));
    m_blackTextButton->setChecked(true);
    m_outlineBox = new QCheckBox(QStringLiteral("描边"), moreTab);
    m_outlineBox->setObjectName(QStringLiteral("outlineBox"));
    m_outlineBox->setGeometry(Place::Outline);

    // About
    auto* aboutTab = new QWidget;
    aboutTab->setObjectName(QStringLiteral("aboutTab"));
    m_tabs->addTab(aboutTab, QStringLiteral("关于"));
    auto* logo = new QLabel(aboutTab);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(Place::Logo);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap(QStringLiteral(":/varnex/logo.jpg")));
    auto* name = new QLabel(QStringLiteral("Varnex Lumeo"), aboutTab);
    name->setFont(PixelFont(QStringLiteral("Verdana"), 19));
    name->move(Place::ProgramName);
    name->adjustSize();
    LabelAt(QStringLiteral("v1.0"), aboutTab, QPoint(name->geometry().right() + 1 + Place::VersionGap, Place::VersionTop));
    QLabel* linkCaption = LabelAt(QStringLiteral("官方主页："), aboutTab, Place::HomePageCaption);
    m_homePageLink = new QLabel(HomePageUrl(), aboutTab);
    m_homePageLink->setObjectName(QStringLiteral("homePageLink"));
    QFont linkFont = PixelFont(QStringLiteral("Verdana"), 12);
    linkFont.setUnderline(true);
    m_homePageLink->setFont(linkFont);
    m_homePageLink->setCursor(Qt::PointingHandCursor);
    m_homePageLink->move(linkCaption->geometry().right() + 1 + Place::LinkGap, Place::LinkTop);
    m_homePageLink->adjustSize();
    m_homePageLink->installEventFilter(this);

    // Buttons
    auto* buttonPanel = new QWidget(this);
    buttonPanel->setFixedHeight(Place::RowHeight);
    layout->addWidget(buttonPanel);
    m_closeButton = Button(QStringLiteral("关闭"), "closeButton", buttonPanel, Place::CloseButton);
    m_applyButton = Button(QStringLiteral("应用"), "applyButton", buttonPanel, Place::ApplyButton);
    m_okButton = Button(QStringLiteral("确定"), "okButton", buttonPanel, Place::OkButton);
    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::OnOkClicked);
    connect(m_applyButton, &QPushButton::clicked, this, &SettingsDialog::OnApplyClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    m_tabs->setCurrentIndex(0);
}

void SettingsDialog::LoadSettings(const engine::LineList& codes, const engine::TickerSettings& settings)
{
    QStringList lines;
    for (const auto& line : codes.Lines())
        lines << FromBytes(line);
    m_codeEdit->setPlainText(lines.join(QLatin1Char('\n')));

    m_stayOnTopBox->setChecked(settings.stayOnTop);
    m_tradingHoursBox->setChecked(settings.tradingHoursOnly);
    m_outlineBox->setChecked(settings.outline);
    Select(ColourButtons(), settings.colour);
    Select(RefreshButtons(), settings.refresh);
    Select(SizeButtons(), settings.size);
}

engine::TickerSettings SettingsDialog::ChosenSettings() const
{
    engine::TickerSettings settings;
    settings.stayOnTop = m_stayOnTopBox->isChecked();
    settings.tradingHoursOnly = m_tradingHoursBox->isChecked();
    settings.outline = m_outlineBox->isChecked();
    settings.colour = Chosen(ColourButtons(), settings.colour);
    settings.refresh = Chosen(RefreshButtons(), settings.refresh);
    settings.size = Chosen(SizeButtons(), settings.size);
    return settings;
}

void SettingsDialog::UpdateCodeHint()
{
    const QByteArray bytes = m_codeEdit->toPlainText().toLocal8Bit();
    const auto found = engine::NonMarketCodes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (found.empty()) {
        m_codeHint->hide();
        return;
    }
    QString hint = QStringLiteral("第 %1 行 \"%2\" 不是沪深代码").arg(found.front().line).arg(FromBytes(found.front().text));
    if (found.size() > 1)
        hint += QStringLiteral("（共 %1 行）").arg(found.size());
    m_codeHint->setText(hint);
    m_codeHint->show();
}

SettingsDialog::RefreshGroup SettingsDialog::RefreshButtons() const
{
    return {{{m_every8sButton, engine::RefreshChoice::Every8s}, {m_every30sButton, engine::RefreshChoice::Every30s}}};
}

SettingsDialog::SizeGroup SettingsDialog::SizeButtons() const
{
    return {{{m_smallTextButton, engine::SizeChoice::Small},
             {m_normalTextButton, engine::SizeChoice::Normal},
             {m_largeTextButton, engine::SizeChoice::Large}}};
}

SettingsDialog::ColourGroup SettingsDialog::ColourButtons() const
{
    return {{{m_blackTextButton, engine::TextColour::Black},
             {m_redUpButton, engine::TextColour::RedUp},
             {m_greenUpButton, engine::TextColour::GreenUp},
             {m_whiteTextButton, engine::TextColour::White}}};
}

void SettingsDialog::ShowStartAtLogin(bool on)
{
    m_startAtLoginBox->setChecked(on);
}

void SettingsDialog::SaveSettings()
{
    QString edited = m_codeEdit->toPlainText();
    edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray editedBytes = edited.toLocal8Bit();
    const std::string codeText = engine::CodeTextForSaving(std::string_view(editedBytes.constData(), editedBytes.size()));
    QString shown = FromBytes(codeText);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_codeEdit->toPlainText() != shown)
        m_codeEdit->setPlainText(shown);
    emit SaveRequested(QByteArray::fromStdString(codeText), ChosenSettings(), m_startAtLoginBox->isChecked());
}

void SettingsDialog::OnOkClicked()
{
    m_closeAfterSave = true;
    SaveSettings();
    m_closeAfterSave = false;
}

void SettingsDialog::OnApplyClicked()
{
    SaveSettings();
}

void SettingsDialog::OnSettingsSaved()
{
    if (m_closeAfterSave)
        hide();
}

void SettingsDialog::ShowInFront()
{
    show();
    raise();
    activateWindow();
}

void SettingsDialog::OpenHomePage()
{
    platform::OpenUrl(HomePageUrl());
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        move(platform::CentredOnDesktop(frameGeometry().size().expandedTo(size())));
    }
    QDialog::showEvent(event);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_homePageLink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace varnex::ui
