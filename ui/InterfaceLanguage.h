#pragma once

#include "engine/Settings.h"

#include <QObject>
#include <QStringList>
#include <QTranslator>

namespace varnex::ui {

// Whether the interface speaks English: by the setting, or, following the system, when the first
// of the person's interface languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is English. Chinese,
// C and every other language keep the program's own Chinese.
bool SpeaksEnglish(engine::LanguageChoice choice, const QStringList& uiLanguages);
bool SpeaksEnglish(engine::LanguageChoice choice);

// The English translation, installed while the interface is to speak it. Installing or removing it
// has every open window worded again (QEvent::LanguageChange).
class InterfaceLanguage : public QObject
{
    Q_OBJECT
public:
    // Chosen at once (see Choose).
    explicit InterfaceLanguage(engine::LanguageChoice choice = engine::LanguageChoice::FollowSystem,
                               QObject* parent = nullptr);
    ~InterfaceLanguage() override;

    // Installed when there is an application object; before one, only kept for Words().
    void Choose(engine::LanguageChoice choice);
    bool English() const { return m_english; }
    // The translation in force, for words said before the application object exists (the command
    // line's); null while the interface speaks Chinese.
    const QTranslator* Words() const;

public slots:
    void ApplySettings(const engine::TickerSettings& settings, const engine::SettingChanges& changed);

private:
    QTranslator m_translator;
    bool m_english = false;
    bool m_installed = false;
};

// Whether the words in force are English: the translation in force says so of itself, as the
// toolkit reads its layout direction from its own.
bool WordsInEnglish();

// A source text as the translation given words it; none, or none for it: the source.
QString Translated(const QTranslator* words, const char* context, const char* source);

} // namespace varnex::ui
