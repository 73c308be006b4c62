#include "ui/SettingsDialog.h"

#include "ui/SettingWords.h"

#include "ui/LineFileEditor.h"

#include "ui/Icons.h"
#include "ui/StatusText.h"

#include "engine/DataFiles.h"
#include "platform/Desktop.h"
#include "base/ProgramInfo.h"
#include "varnex/BuildConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace varnex::ui {

namespace {

using engine::SettingRow;

// Where the controls sit, in their parent's pixels. A label placed by a point is sized to its text.
namespace Place {
constexpr int CodeEditWidth = 241;
constexpr QPoint CodeHelp{268 - CodeEditWidth, 15}; // beside the editor, 268 from the tab's edge
constexpr int RowHeight = 41;  // a row of choices, and the button panel
constexpr int CheckHeight = 28; // a row with a check box
constexpr int RowWidth = 460;
constexpr QRect RowCaption{16, 12, 70, 17};
constexpr QRect FirstChoice{96, 11, 80, 19};
constexpr int ChoiceStep = 88;
constexpr QRect CheckBox{16, 8, 300, 19}; // within its row
constexpr QRect StartAtLogin{16, 12, 300, 19}; // the first row of the "更多设置" tab, before the table's
constexpr int MoreRowsTop = 32;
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
    return base::TextOf(config::HomePageUrl);
}

QLabel* LabelAt(const QString& text, QWidget* parent, const QPoint& topLeft)
{
    auto* label = new QLabel(text, parent);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

// A row's controls at the top of its place; returns their buttons, in the row's order.
QList<QAbstractButton*> RowButtons(QWidget* tab, const SettingRow& setting, int top)
{
    auto* row = new QWidget(tab);
    QList<QAbstractButton*> buttons;
    if (setting.choices.empty()) {
        row->setGeometry(0, top, Place::RowWidth, Place::CheckHeight);
        auto* box = new QCheckBox(ControlText(setting.objectName), row);
        box->setObjectName(QLatin1String(setting.objectName));
        box->setGeometry(Place::CheckBox);
        return {box};
    }
    row->setGeometry(0, top, Place::RowWidth, Place::RowHeight);
    (new QLabel(CaptionText(setting.id), row))->setGeometry(Place::RowCaption);
    auto* group = new QButtonGroup(row);
    QRect buttonPlace = Place::FirstChoice;
    for (const auto& choice : setting.choices) {
        auto* button = new QRadioButton(ControlText(choice.objectName), row);
        button->setObjectName(QLatin1String(choice.objectName));
        button->setGeometry(buttonPlace);
        group->addButton(button);
        buttons << button;
        buttonPlace.translate(Place::ChoiceStep, 0);
    }
    return buttons;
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
    // The editor and the help beside it; under both, only while a line cannot be a market code,
    // the hint, so that showing it takes nothing from the help.
    auto* codeTabLayout = new QVBoxLayout(codesTab);
    codeTabLayout->setContentsMargins(0, 0, 0, 0);
    codeTabLayout->setSpacing(2);
    auto* codeLayout = new QHBoxLayout;
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    codeTabLayout->addLayout(codeLayout, 1);
    m_codeEdit = new QPlainTextEdit(codesTab);
    m_codeEdit->setObjectName(QStringLiteral("codeEdit"));
    m_codeEdit->setFixedWidth(Place::CodeEditWidth);
    m_codeEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_codeEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeLayout->addWidget(m_codeEdit);
    m_codeHint = new QLabel(codesTab);
    m_codeHint->setObjectName(QStringLiteral("codeHint"));
    m_codeHint->setStyleSheet(QStringLiteral("color: #b00000"));
    m_codeHint->setWordWrap(true);
    m_codeHint->hide();
    codeTabLayout->addWidget(m_codeHint);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, &SettingsDialog::UpdateCodeHint);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, [this] { m_codesEdited = m_codesEdited || !m_loading; });
    auto* helpArea = new QWidget(codesTab);
    helpArea->setObjectName(QStringLiteral("codeHelpArea"));
    helpArea->setMinimumWidth(Place::CodeHelp.x() + 160);
    codeLayout->addWidget(helpArea, 1);
    LabelAt(QStringLiteral("一行一个代码：\n\n如：\n沪证,sh+代码\nsh000001 （上证指数）\nsh601299  （中国北车）\n\n"
                           "深证,sz+代码\nsz399001 （深证成指）\nsz002315 （焦点科技）\n\n")
                + CodeKindsText(QStringLiteral("\n")),
            helpArea, Place::CodeHelp)
        ->setObjectName(QStringLiteral("codeHelp"));

    // Basic
    auto* basicTab = new QWidget;
    basicTab->setObjectName(QStringLiteral("basicTab"));
    m_tabs->addTab(basicTab, QStringLiteral("基本设置"));
    AddRows(basicTab, 0);

    // More: what the ticker has gained since the basic tab was laid out.
    auto* moreTab = new QWidget;
    moreTab->setObjectName(QStringLiteral("moreTab"));
    m_tabs->addTab(moreTab, QStringLiteral("更多设置"));
    m_startAtLoginBox = new QCheckBox(QStringLiteral("登录时自动启动"), moreTab);
    m_startAtLoginBox->setObjectName(QStringLiteral("startAtLoginBox"));
    m_startAtLoginBox->setGeometry(Place::StartAtLogin);
    AddRows(moreTab, Place::MoreRowsTop);
    LoadRows(engine::TickerSettings{}); // the defaults, until the files are read

    // About
    auto* aboutTab = new QWidget;
    aboutTab->setObjectName(QStringLiteral("aboutTab"));
    m_tabs->addTab(aboutTab, QStringLiteral("关于"));
    auto* logo = new QLabel(aboutTab);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(Place::Logo);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap(QStringLiteral(":/varnex/logo.jpg")));
    auto* name = new QLabel(base::TextOf(config::ProgramName), aboutTab);
    name->setFont(PixelFont(QStringLiteral("Verdana"), 19));
    name->move(Place::ProgramName);
    name->adjustSize();
    LabelAt(QStringLiteral("v") + base::TextOf(config::Version), aboutTab, QPoint(name->geometry().right() + 1 + Place::VersionGap, Place::VersionTop));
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
    connect(m_closeButton, &QPushButton::clicked, this, &SettingsDialog::reject);

    m_tabs->setCurrentIndex(0);
}

void SettingsDialog::AddRows(QWidget* tab, int top)
{
    // The tab's settings in their places there, whatever their lines in the file.
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : engine::SettingRows())
        if (tab->objectName() == QLatin1String(row.tab))
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const SettingRow* a, const SettingRow* b) { return a->place < b->place; });
    for (const SettingRow* row : rows) {
        m_rows.push_back({row, RowButtons(tab, *row, top)});
        top += row->choices.empty() ? Place::CheckHeight : Place::RowHeight;
    }
}

void SettingsDialog::LoadSettings(const engine::LineList& codes, const engine::TickerSettings& settings)
{
    QStringList lines;
    for (const auto& line : codes.Lines())
        lines << FromBytes(line);
    m_loading = true;
    m_codeEdit->setPlainText(lines.join(QLatin1Char('\n')));
    m_loading = false;
    m_codesEdited = false;
    m_loadedCodeText = m_codeEdit->toPlainText();
    LoadRows(settings);
    m_loaded = ChosenSettings();
}

void SettingsDialog::LoadRows(const engine::TickerSettings& settings)
{
    for (const auto& [row, buttons] : m_rows) {
        const int value = row->get(settings);
        if (row->choices.empty()) {
            buttons.front()->setChecked(value != 0);
            continue;
        }
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (row->choices[static_cast<size_t>(i)].value == value)
                buttons[i]->setChecked(true);
    }
}

engine::TickerSettings SettingsDialog::ChosenSettings() const
{
    engine::TickerSettings settings; // a group with no button checked keeps its default
    for (const auto& [row, buttons] : m_rows) {
        if (row->choices.empty()) {
            row->set(settings, buttons.front()->isChecked() ? 1 : 0);
            continue;
        }
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                row->set(settings, row->choices[static_cast<size_t>(i)].value);
    }
    return settings;
}

void SettingsDialog::AddPage(QWidget* page, const QString& title)
{
    m_tabs->insertTab(m_tabs->count() - 1, page, title);
    m_pages << page;
}

QString SettingsDialog::CodeText() const
{
    return m_codeEdit->toPlainText();
}

void SettingsDialog::UpdateCodeHint()
{
    emit CodesEdited(m_codeEdit->toPlainText());
    const QByteArray bytes = m_codeEdit->toPlainText().toLocal8Bit();
    const auto found = engine::NonMarketCodes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (found.empty()) {
        m_codeHint->hide();
        return;
    }
    QString hint = QStringLiteral("第 %1 行 \"%2\" 不是可用的代码").arg(found.front().line).arg(FromBytes(found.front().text));
    if (found.size() > 1)
        hint += QStringLiteral("（共 %1 行）").arg(found.size());
    hint += QLatin1Char('\n') + CodeKindsText();
    m_codeHint->setText(hint);
    m_codeHint->show();
}

void SettingsDialog::ShowStartAtLogin(bool on)
{
    m_startAtLoginBox->setChecked(on);
    m_loadedStartAtLogin = on;
}

bool SettingsDialog::CodeListEdited() const
{
    // Typed and deleted back to the text as it was is no edit.
    return m_codesEdited && m_codeEdit->toPlainText() != m_loadedCodeText;
}

bool SettingsDialog::HasUnsavedChanges() const
{
    if (CodeListEdited() || ChosenSettings() != m_loaded || m_startAtLoginBox->isChecked() != m_loadedStartAtLogin)
        return true;
    return std::any_of(m_pages.begin(), m_pages.end(), [](QWidget* page) {
        const auto* editor = qobject_cast<LineFileEditor*>(page);
        return editor && editor->Edited();
    });
}

void SettingsDialog::reject()
{
    // "关闭", Escape and the window's own close: a change would be lost unsaved, so ask first.
    if (isVisible() && HasUnsavedChanges()) {
        QMessageBox ask(QMessageBox::Question, windowTitle(), QStringLiteral("设置已修改，尚未保存。要保存吗？"),
                        QMessageBox::NoButton, this);
        ask.setObjectName(QStringLiteral("unsavedChangesBox"));
        QPushButton* save = ask.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        save->setObjectName(QStringLiteral("saveChoice"));
        ask.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole)->setObjectName(QStringLiteral("discardChoice"));
        QPushButton* back = ask.addButton(QStringLiteral("返回"), QMessageBox::RejectRole);
        back->setObjectName(QStringLiteral("backChoice"));
        ask.setDefaultButton(save);
        ask.setEscapeButton(back);
        ask.exec();
        if (ask.clickedButton() == back || !ask.clickedButton())
            return;
        if (ask.clickedButton() == save) {
            OnOkClicked();
            return;
        }
    }
    hide();
}

void SettingsDialog::SaveSettings()
{
    m_loaded = ChosenSettings();
    m_loadedStartAtLogin = m_startAtLoginBox->isChecked();
    if (!CodeListEdited()) {
        // The list as it is in the file, an edit made there meanwhile included, stays.
        emit SaveRequested(QByteArray(), m_loaded, m_loadedStartAtLogin);
        return;
    }
    m_codesEdited = false;
    QString edited = m_codeEdit->toPlainText();
    edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray editedBytes = edited.toLocal8Bit();
    const std::string codeText = engine::CodeTextForSaving(std::string_view(editedBytes.constData(), editedBytes.size()));
    QString shown = FromBytes(codeText);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_codeEdit->toPlainText() != shown) {
        m_loading = true;
        m_codeEdit->setPlainText(shown);
        m_loading = false;
    }
    m_loadedCodeText = shown;
    emit SaveRequested(QByteArray::fromStdString(codeText), m_loaded, m_loadedStartAtLogin);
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
    if (!isVisible())
        emit Opening();
    show();
    raise();
    activateWindow();
}

void SettingsDialog::OpenHomePage()
{
    platform::OpenUrl(HomePageUrl());
}

void SettingsDialog::FitContents()
{
    // The tabs place their controls at fixed points; each is given at least the size its text
    // needs in the font in force, and each panel at least the room its controls take, so that no
    // tab cuts its content at any text size.
    const auto fit = [](QWidget* panel, const auto& self) -> void {
        for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            self(child, self);
            if (!panel->layout() && (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)))
                child->resize(child->size().expandedTo(child->sizeHint()));
        }
        if (!panel->layout() && !panel->children().isEmpty()) {
            const QRect taken = panel->childrenRect();
            if (taken.isValid())
                panel->setMinimumSize(panel->minimumSize().expandedTo(QSize(taken.right() + 8, taken.bottom() + 8)));
        }
    };
    // The hints keep their room whether they show or not: the line, its count and the codes'
    // kinds under the list; each line file's most.
    ReserveLinesFor(m_codeHint, 3);
    for (LineFileEditor* editor : findChildren<LineFileEditor*>())
        editor->ReserveHintRoom();
    for (int i = 0; i < m_tabs->count(); ++i)
        fit(m_tabs->widget(i), fit);
}

void SettingsDialog::KeepClearOf(const QWidget* window)
{
    m_keepClearOf = window;
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // At each opening: the same size for the same text size, whatever hints showed before, within
    // the screen; beside the digits when the screen has room, else centred.
    FitContents();
    const QScreen* screen = m_keepClearOf && m_keepClearOf->isVisible() ? m_keepClearOf->screen() : this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize frameExtra = frameGeometry().size() - size();
    QSize steady = minimumSizeHint().expandedTo(QSize(DesignClientWidth, DesignClientHeight));
    if (area.isValid())
        steady = steady.boundedTo(area.size() - frameExtra).expandedTo(minimumSize());
    resize(steady);
    const QSize frame = steady + frameExtra;
    QPoint place = platform::CentredOnDesktop(frame);
    if (m_keepClearOf && m_keepClearOf->isVisible() && area.isValid()) {
        // The digits' own extent, not the window's box around them.
        const QRegion shape = m_keepClearOf->mask();
        const QRect digits = shape.isEmpty()
            ? m_keepClearOf->frameGeometry()
            : QRect(m_keepClearOf->mapToGlobal(shape.boundingRect().topLeft()), shape.boundingRect().size());
        const int centredX = std::clamp(digits.center().x() - frame.width() / 2, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
        const int centredY = std::clamp(digits.center().y() - frame.height() / 2, area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
        if (QRect(place, frame).intersects(digits))
            for (const QPoint& beside : {QPoint(centredX, digits.bottom() + 8), QPoint(centredX, digits.top() - 8 - frame.height()),
                                         QPoint(digits.right() + 8, centredY), QPoint(digits.left() - 8 - frame.width(), centredY)}) {
                if (area.contains(QRect(beside, frame))) {
                    place = beside;
                    break;
                }
            }
    }
    if (area.isValid()) // never past the screen's edges
        place = QPoint(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
                       std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    move(place);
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
