/*
 * Shows the source and target language of a translation as a chip and moves to the next target on
 * each click. The source label is detected once, from the session's text at construction; the
 * target is read from the session at each refresh().
 */
#include "KivOCR/TextGrab/LanguagePairChip.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/TranslationRules.h"

LanguagePairChip::LanguagePairChip(OCRSession* s, QWidget* parent)
    : ChipButton(QString(), false, std::nullopt, false, parent)
    , session(s)
{
    setToolTip(Lang::pick(
        QStringLiteral("Click to change the target language"), QStringLiteral("Bấm để đổi ngôn ngữ đích")));
    if (s)
        sourceLabel = TranslationRules::sourceLabel(TranslationRules::detectSourceLanguage(s->text));
    connect(this, &QAbstractButton::clicked, this, &LanguagePairChip::cycleTarget);
    refresh();
}

void LanguagePairChip::refresh()
{
    if (session)
        setTitle(TranslationRules::pairTitle(sourceLabel, session->targetLanguage));
}

void LanguagePairChip::cycleTarget()
{
    if (!session)
        return;
    if (session->onInteraction)
        session->onInteraction();
    const QString next = TranslationRules::nextTarget(session->targetLanguage, sourceLabel);
    // The choice is stored in the settings as well as in the session, so it outlasts this result.
    AppSettings::shared().setTranslateTarget(next);
    session->setTargetLanguage(next);
}
