/*
 * Builds a three-page dialog in code and moves its contents to and from the data files.
 * LoadSettings fills the controls from disk; SaveSettings turns them back into code text and
 * setting lines. The dialog hands the ticker no values: after a save it calls ApplySettings, and
 * the window reads the file again, so saving must come first and both must use the same data
 * directory. The close button hides the dialog without saving.
 */
#include "ui/UnitSetting.h"

#include "ui/UnitMain.h"

#include "platform/Desktop.h"
#include "platform/ErrorReport.h"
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

namespace varnex::ui {

namespace {

// Shared by both choice rows and the button bar. The check box below the two rows starts at 2 * 41
// + 8 = 90.
constexpr int PanelHeight = 41;

// Sized in pixels, like the fixed positions in this dialog, so text and layout keep their
// proportions whatever the points-per-inch setting.
QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

// Counterpart of toLocal8Bit in SaveSettings: both use the system's local encoding, so text must
// pass through the pair to come back the same.
QString FromBytes(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A row of the basic tab: a caption and radio buttons side by side, one choice group.
QWidget* ChoiceRow(QWidget* parent, int top, QLabel*& caption, const QString& text,
                   std::initializer_list<std::pair<QRadioButton**, QString>> buttons)
{
    // Fills in the caller's caption and button pointers as it creates the widgets; the panel owns
    // them all, including the group.
    auto* panel = new QWidget(parent);
    panel->setGeometry(0, top, 460, PanelHeight);
    caption = new QLabel(text, panel);
    caption->setGeometry(16, 12, 70, 17);
    // A button group is exclusive by default, so one button of the row is checked at a time. Each
    // row has its own group, which keeps the refresh choice and the size choice independent.
    auto* group = new QButtonGroup(panel);
    int left = 96;
    for (const auto& [button, label] : buttons) {
        *button = new QRadioButton(label, panel);
        (*button)->setGeometry(left, 11, 80, 19);
        group->addButton(*button);
        // Buttons are 80 wide with a gap of 8: three of them start at 96, 184 and 272, and the
        // last ends at 352, inside the panel's 460.
        left += 88;
    }
    return panel;
}

} // namespace

TFormSetting::TFormSetting(TFormMain& formMain, engine::DataFiles files)
    : QDialog(nullptr)
    , m_formMain(formMain)
    , m_files(std::move(files))
{
    // The logo on the about page is a resource, so registration has to come before the pixmap is
    // loaded.
    EnsureResources();
    setWindowTitle(QStringLiteral("Varnex"));
    setModal(false);
    // Set before the children are made, so that the adjustSize calls below measure labels in the
    // font they inherit.
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    resize(DesignClientWidth, DesignClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    // Codes
    TabSheetCode = new QWidget;
    PageControl1->addTab(TabSheetCode, QStringLiteral("代码设置"));
    auto* codeLayout = new QHBoxLayout(TabSheetCode);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    MemoCode = new QPlainTextEdit(TabSheetCode);
    MemoCode->setFixedWidth(241);
    MemoCode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeLayout->addWidget(MemoCode);
    auto* helpArea = new QWidget(TabSheetCode);
    codeLayout->addWidget(helpArea, 1);
    Label1 = new QLabel(helpArea);
    Label1->setText(QStringLiteral("一行一个代码：\n\n如：\n沪证,sh+代码\nsh000001 （上证指数）\nsh601299  （中国北车）\n\n"
                                   "深证,sz+代码\nsz399001 （深证成指）\nsz002315 （焦点科技）"));
    // Positions here count from the help area, which begins after the 241 pixels of the memo: 268
    // - 241 = 27 from its left edge.
    Label1->move(268 - 241, 15);
    Label1->adjustSize();

    // Basic
    TabSheetBase = new QWidget;
    PageControl1->addTab(TabSheetBase, QStringLiteral("基本设置"));
    Panel2 = ChoiceRow(TabSheetBase, 0, Label2, QStringLiteral("更新频率："),
                       {{&RadioButton8s, QStringLiteral("8秒")}, {&RadioButton30s, QStringLiteral("30秒")}});
    Panel3 = ChoiceRow(TabSheetBase, PanelHeight, Label3, QStringLiteral("字体大小："),
                       {{&RadioButton30p, QStringLiteral("小")},
                        {&RadioButton50p, QStringLiteral("普通")},
                        {&RadioButton80p, QStringLiteral("大")}});
    // Defaults for a missing settings file or a line read as None; LoadSettings at the end of the
    // constructor may change them. 30 seconds matches the ticker's own starting interval.
    RadioButton30s->setChecked(true);
    RadioButton50p->setChecked(true);
    CheckBoxOntop = new QCheckBox(QStringLiteral("保持在所有窗口最前"), TabSheetBase);
    CheckBoxOntop->setGeometry(16, 2 * PanelHeight + 8, 300, 19);

    // About
    TabSheetAbout = new QWidget;
    PageControl1->addTab(TabSheetAbout, QStringLiteral("关于"));
    Image1 = new QLabel(TabSheetAbout);
    Image1->setGeometry(16, 24, 64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/varnex/logo.jpg")));
    Label6 = new QLabel(QStringLiteral("Varnex Lumeo"), TabSheetAbout);
    Label6->setFont(PixelFont(QStringLiteral("Verdana"), 19));
    Label6->move(96, 28);
    Label6->adjustSize();
    Label7 = new QLabel(QStringLiteral("v1.0"), TabSheetAbout);
    // Placed by the measured width of its neighbour, so Label6 must be adjusted first. A width of
    // 150 would put it at 96 + 150 + 8 = 254.
    Label7->move(Label6->x() + Label6->width() + 8, 36);
    Label7->adjustSize();
    Label10 = new QLabel(QStringLiteral("官方主页："), TabSheetAbout);
    Label10->move(96, 66);
    Label10->adjustSize();
    Label8 = new QLabel(QString::fromLatin1(config::HomePageUrl.data(), static_cast<qsizetype>(config::HomePageUrl.size())),
                        TabSheetAbout);
    QFont linkFont = PixelFont(QStringLiteral("Verdana"), 12);
    linkFont.setUnderline(true);
    Label8->setFont(linkFont);
    Label8->setCursor(Qt::PointingHandCursor);
    Label8->move(Label10->x() + Label10->width() + 2, 65);
    Label8->adjustSize();
    // A QLabel has no clicked signal, so the dialog watches its mouse events in eventFilter.
    Label8->installEventFilter(this);

    // Buttons
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(PanelHeight);
    layout->addWidget(Panel1);
    Button2 = new QPushButton(QStringLiteral("关闭"), Panel1);
    Button2->setGeometry(210, 6, 75, 25);
    Button3 = new QPushButton(QStringLiteral("应用"), Panel1);
    Button3->setGeometry(301, 6, 75, 25);
    Button1 = new QPushButton(QStringLiteral("确定"), Panel1);
    Button1->setGeometry(393, 6, 75, 25);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one by accident.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFormSetting::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormSetting::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormSetting::Button3Click);

    PageControl1->setCurrentIndex(0);
    // Comes last because loading writes straight into the controls built above.
    platform::RunReported([this] { FormCreate(); });
}

void TFormSetting::FormCreate()
{
    LoadSettings();
}

void TFormSetting::LoadSettings()
{
    const engine::LineList codes = m_files.LoadCodeList();
    QStringList lines;
    for (const auto& line : codes.Lines())
        lines << FromBytes(line);
    MemoCode->setPlainText(lines.join(QLatin1Char('\n')));

    // Without saved settings the controls stay as they are, as does a radio row whose line reads
    // as None.
    if (const auto settings = m_files.LoadTickerSettings()) {
        CheckBoxOntop->setChecked(engine::ReadStayOnTopLine(settings->At(0)));
        switch (engine::ReadRefreshLine(settings->At(1))) {
        case engine::RefreshChoice::Every8s:
            RadioButton8s->setChecked(true);
            break;
        case engine::RefreshChoice::Every30s:
            RadioButton30s->setChecked(true);
            break;
        case engine::RefreshChoice::None:
            break;
        }
        switch (engine::ReadSizeLine(settings->At(2))) {
        case engine::SizeChoice::Small:
            RadioButton30p->setChecked(true);
            break;
        case engine::SizeChoice::Normal:
            RadioButton50p->setChecked(true);
            break;
        case engine::SizeChoice::Large:
            RadioButton80p->setChecked(true);
            break;
        case engine::SizeChoice::None:
            break;
        }
    }
}

QString TFormSetting::MemoTextWithCrLf() const
{
    // The editor separates lines with a bare line feed while the saved text uses CR LF: "a\nb"
    // becomes "a\r\nb".
    QString text = MemoCode->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TFormSetting::SaveSettings()
{
    const QByteArray edited = MemoTextWithCrLf().toLocal8Bit();
    // The engine may return text that differs from what was typed. It is that result, not the raw
    // input, that is both shown and saved.
    const std::string codeText = engine::CodeTextForSaving(std::string_view(edited.constData(), edited.size()));
    QString shown = FromBytes(codeText);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // setPlainText clears the undo history and moves the cursor, so the memo is replaced only when
    // the text really differs.
    if (MemoCode->toPlainText() != shown)
        MemoCode->setPlainText(shown);
    m_files.SaveCodeText(codeText);

    // None stands for a row with no button checked, and is passed on as such instead of a made-up
    // choice.
    const auto refresh = RadioButton8s->isChecked()    ? engine::RefreshChoice::Every8s
                         : RadioButton30s->isChecked() ? engine::RefreshChoice::Every30s
                                                       : engine::RefreshChoice::None;
    const auto size = RadioButton30p->isChecked()   ? engine::SizeChoice::Small
                      : RadioButton50p->isChecked() ? engine::SizeChoice::Normal
                      : RadioButton80p->isChecked() ? engine::SizeChoice::Large
                                                    : engine::SizeChoice::None;
    m_files.SaveTickerSettings(engine::WriteSettingLines(CheckBoxOntop->isChecked(), refresh, size));
}

void TFormSetting::Button1Click()
{
    // The steps depend on their order: ApplySettings reads the file that SaveSettings writes, and
    // if either throws, hide() is skipped and the dialog stays open with the edits.
    platform::RunReported([this] {
        SaveSettings();
        m_formMain.ApplySettings();
        hide();
    });
}

void TFormSetting::Button3Click()
{
    // Same path as Button1Click without the hide, so the result can be seen while the dialog stays
    // open.
    platform::RunReported([this] {
        SaveSettings();
        m_formMain.ApplySettings();
    });
}

void TFormSetting::Button2Click()
{
    // Unsaved edits remain in the controls, since neither this nor showEvent loads the settings
    // again.
    hide();
}

void TFormSetting::Label8Click()
{
    platform::OpenUrl(QString::fromLatin1(config::HomePageUrl.data(), static_cast<qsizetype>(config::HomePageUrl.size())));
}

void TFormSetting::showEvent(QShowEvent* event)
{
    // Centred on the first showing only; later ones leave the dialog where the user moved it.
    if (!m_shownBefore) {
        m_shownBefore = true;
        // Before the first show the frame may not be known yet, so the larger of frame and client
        // size counts in each direction: 480x270 against 472x243 gives 480x270.
        move(platform::CentredOnDesktop(frameGeometry().size().expandedTo(size())));
    }
    QDialog::showEvent(event);
}

bool TFormSetting::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button only; other events on the label go on to QDialog.
    // Returning true keeps the handled release from the label.
    if (watched == Label8 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label8Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace varnex::ui
