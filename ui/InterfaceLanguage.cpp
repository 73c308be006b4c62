#include "ui/InterfaceLanguage.h"

#include "base/Logging.h"

#include <QCoreApplication>
#include <QLocale>

// The translations are compiled into this static library; they must be registered before use.
static void InitTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace varnex::ui {

namespace {

// The English translation, built with the program.
const char* const EnglishFile = ":/i18n/varnex_en.qm";

} // namespace

bool SpeaksEnglish(engine::LanguageChoice choice, const QStringList& uiLanguages)
{
    switch (choice) {
    case engine::LanguageChoice::Chinese:
        return false;
    case engine::LanguageChoice::English:
        return true;
    case engine::LanguageChoice::FollowSystem:
        break;
    }
    // The first language only: a person who put Chinese before English reads Chinese. C and POSIX
    // name "C", which is no language.
    return !uiLanguages.isEmpty() && QLocale(uiLanguages.front()).language() == QLocale::English
        && uiLanguages.front() != QLatin1String("C");
}

bool SpeaksEnglish(engine::LanguageChoice choice)
{
    return SpeaksEnglish(choice, QLocale::system().uiLanguages());
}

InterfaceLanguage::InterfaceLanguage(engine::LanguageChoice choice, QObject* parent)
    : QObject(parent)
{
    Choose(choice);
}

InterfaceLanguage::~InterfaceLanguage()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

void InterfaceLanguage::Choose(engine::LanguageChoice choice)
{
    static const bool registered = (InitTranslations(), true);
    (void)registered;
    const bool english = SpeaksEnglish(choice);
    if (english && m_translator.isEmpty() && !m_translator.load(QString::fromLatin1(EnglishFile)))
        qCWarning(base::LogViews, "The English translation %s is missing: the interface stays Chinese", EnglishFile);
    m_english = english && !m_translator.isEmpty();
    if (!QCoreApplication::instance())
        return;
    if (m_english && !m_installed)
        m_installed = QCoreApplication::installTranslator(&m_translator);
    else if (!m_english && m_installed)
        m_installed = !QCoreApplication::removeTranslator(&m_translator);
}

const QTranslator* InterfaceLanguage::Words() const
{
    return m_english ? &m_translator : nullptr;
}

void InterfaceLanguage::ApplySettings(const engine::TickerSettings& settings, const engine::SettingChanges& changed)
{
    if (changed.Has(engine::SettingId::Language))
        Choose(settings.language);
}

bool WordsInEnglish()
{
    return QCoreApplication::translate("varnex::ui::InterfaceLanguage", "zh_CN",
                                       "the locale of the words: the translation's own language")
        .startsWith(QLatin1String("en"));
}

QString Translated(const QTranslator* words, const char* context, const char* source)
{
    const QString translated = words ? words->translate(context, source) : QString();
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

} // namespace varnex::ui
