#include "ui/CodesPage.h"

#include "ui/StatusText.h"

#include "control/TickerController.h"
#include "engine/DataFiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace varnex::ui {

namespace {

constexpr int CodeEditWidth = 241;
constexpr QPoint CodeHelpPlace{268 - CodeEditWidth, 15}; // beside the editor, 268 from the tab's edge
constexpr int CodeHintLines = 3; // the line, its count and the codes' kinds

QString FromBytes(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

CodesPage::CodesPage(control::TickerController& controller, QWidget* parent)
    : SettingsPage(parent)
    , m_controller(controller)
    , m_codeEdit(new QPlainTextEdit(this))
    , m_codeHint(new QLabel(this))
{
    setObjectName(QStringLiteral("codesTab"));
    // The editor and the help beside it; under both, only while a line cannot be a market code,
    // the hint, so that showing it takes nothing from the help.
    auto* tabLayout = new QVBoxLayout(this);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(2);
    auto* codeLayout = new QHBoxLayout;
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    tabLayout->addLayout(codeLayout, 1);
    m_codeEdit->setObjectName(QStringLiteral("codeEdit"));
    m_codeEdit->setFixedWidth(CodeEditWidth);
    m_codeEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_codeEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeLayout->addWidget(m_codeEdit);
    m_codeHint->setObjectName(QStringLiteral("codeHint"));
    m_codeHint->setStyleSheet(QStringLiteral("color: #b00000"));
    m_codeHint->setWordWrap(true);
    m_codeHint->hide();
    ReserveLinesFor(m_codeHint, CodeHintLines);
    tabLayout->addWidget(m_codeHint);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, &CodesPage::UpdateCodeHint);
    connect(m_codeEdit, &QPlainTextEdit::textChanged, this, [this] { m_edited = m_edited || !m_filling; });
    auto* helpArea = new QWidget(this);
    helpArea->setObjectName(QStringLiteral("codeHelpArea"));
    helpArea->setMinimumWidth(CodeHelpPlace.x() + 160);
    codeLayout->addWidget(helpArea, 1);
    LabelAt(QStringLiteral("一行一个代码：\n\n如：\n沪证,sh+代码\nsh000001 （上证指数）\nsh601299  （中国北车）\n\n"
                           "深证,sz+代码\nsz399001 （深证成指）\nsz002315 （焦点科技）\n\n")
                + CodeKindsText(QStringLiteral("\n")),
            helpArea, CodeHelpPlace)
        ->setObjectName(QStringLiteral("codeHelp"));
}

void CodesPage::Fill()
{
    QStringList lines;
    for (const auto& line : m_controller.Pages().State().codes.Lines())
        lines << FromBytes(line);
    ShowText(lines.join(QLatin1Char('\n')));
    m_edited = false;
    m_filledText = m_codeEdit->toPlainText();
}

bool CodesPage::Edited() const
{
    return m_edited && m_codeEdit->toPlainText() != m_filledText;
}

control::SaveOutcome CodesPage::Save()
{
    if (!Edited())
        return control::SaveOutcome::NothingToSave();
    QString edited = m_codeEdit->toPlainText();
    edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray written;
    const control::SaveOutcome outcome = m_controller.Pages().SaveCodeList(edited.toLocal8Bit(), written);
    if (outcome.IsFailed())
        return outcome;
    QString shown = QString::fromLocal8Bit(written);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_codeEdit->toPlainText() != shown)
        ShowText(shown);
    m_edited = false;
    m_filledText = shown;
    return outcome;
}

QString CodesPage::CodeText() const
{
    return m_codeEdit->toPlainText();
}

void CodesPage::ShowText(const QString& text)
{
    m_filling = true;
    m_codeEdit->setPlainText(text);
    m_filling = false;
}

void CodesPage::UpdateCodeHint()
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

void CodesPage::changeEvent(QEvent* event)
{
    // The hint keeps its room in the font in force, so that showing it neither grows the dialog
    // nor moves its buttons.
    if (event->type() == QEvent::FontChange)
        ReserveLinesFor(m_codeHint, CodeHintLines);
    SettingsPage::changeEvent(event);
}

} // namespace varnex::ui
