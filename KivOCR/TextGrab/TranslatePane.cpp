/*
 * Shows a session's text and, when the translator is available, its translation beside it. The
 * session holds the text, target, translation and error; the pane itself keeps only the busy flag,
 * the request number and the target last asked for. The session's changed signal runs refresh,
 * which redraws and calls start when the target differs from the last one asked for and no
 * translation is there. The answer is written back to the session and drawn by another refresh.
 * Without a translator the chips and the translation box are never created.
 */
#include "KivOCR/TextGrab/TranslatePane.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/LanguagePairChip.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/OCRTextBox.h"
#include "KivOCR/TextGrab/PaneLabel.h"
#include "KivOCR/TextGrab/TextGrabServices.h"
#include "KivOCR/TextGrab/TranslationRules.h"
#include "Platform/Translator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QString TranslatePane::unavailableNote()
{
    return Lang::pick(QStringLiteral("On-device translation is not available on this system."),
        QStringLiteral("Dịch trên máy chưa có trên hệ thống này."));
}

// The one message for an answer without a translation, whatever the cause. The callback in start
// stores it in the session as the error.
QString TranslatePane::failureText()
{
    return Lang::pick(
        QStringLiteral("Translation unavailable for this language pair. Install the language for "
                       "the on-device translator in the system settings."),
        QStringLiteral("Chưa dịch được cặp ngôn ngữ này. Hãy cài ngôn ngữ cho bộ dịch trên máy trong cài đặt "
                       "hệ thống."));
}

TranslatePane::TranslatePane(OCRSession* s, int width, Translator& translator, QWidget* parent)
    : QWidget(parent)
    , session(s)
    , translator(translator)
    , inlineForm(translator.isAvailable())
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    OCRTextBox::Style style;
    style.maxHeight = 260;
    style.lineSpacing = 5;
    style.fontSize = 13;
    style.padding = 10;
    if (!inlineForm) {
        column->setSpacing(8);
        source = new OCRTextBox(style, width, this);
        column->addWidget(source);
        auto* note
            = new PaneLabel(unavailableNote(), Theme::nsUIFont(11, Theme::Weight::regular), true, this);
        note->setWordWrap(true);
        column->addWidget(note);
        // This form never connects to OCRSession::changed, so later text shows only when a caller
        // runs refresh.
        refresh();
        return;
    }
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    // The boxes share what the 8 pixel gap leaves: a width of 500 gives (500 - 8) / 2 = 246 each.
    const int half = (width - 8) / 2;
    style.muted = true;
    source = new OCRTextBox(style, half, this);
    style.accent = true;
    target = new OCRTextBox(style, half, this);
    boxes->addWidget(source, 0, Qt::AlignTop);
    boxes->addWidget(target, 0, Qt::AlignTop);
    column->addLayout(boxes);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    pairChip = new LanguagePairChip(s, this);
    controls->addWidget(pairChip);
    copyChip = new ChipButton(Lang::pick(QStringLiteral("Copy translation"), QStringLiteral("Chép bản dịch")),
        true, std::nullopt, false, this);
    connect(copyChip, &QAbstractButton::clicked, this, &TranslatePane::copyTranslation);
    controls->addWidget(copyChip);
    auto* note = new PaneLabel(Lang::pick(QStringLiteral("Translated on this computer, sent nowhere"),
                                   QStringLiteral("Dịch trên máy, không gửi đi đâu")),
        Theme::nsUIFont(12, Theme::Weight::regular), true, this);
    note->setWordWrap(true);
    controls->addWidget(note, 1);
    column->addLayout(controls);
    // A new target from the chip asks again.
    connect(s, &OCRSession::changed, this, &TranslatePane::refresh);
    // The first refresh asks for the translation.
    refresh();
}

// refresh and start call each other. The recursion ends because start records the target in
// startedTarget before it calls back, so the second pass finds nothing new to ask for. For the
// same reason a target that failed is not asked for again here.
void TranslatePane::refresh()
{
    if (!session)
        return;
    source->setText(session->text);
    if (!inlineForm)
        return;
    pairChip->refresh();
    // A new target (from the chip) asks again.
    if (session->targetLanguage != startedTarget && !session->translation)
        start();
    // A translation hides an error, and an error hides the busy text. With none of the three the
    // box is empty.
    QString shown;
    if (session->translation)
        shown = *session->translation;
    else if (session->translationError)
        shown = *session->translationError;
    else if (busy)
        shown = Lang::pick(QStringLiteral("Translating…"), QStringLiteral("Đang dịch…"));
    target->setText(shown);
    target->setMuted(!session->translation);
    copyChip->setEnabled(session->translation.has_value());
}

void TranslatePane::start()
{
    // Empty text returns before startedTarget is recorded, so a later refresh tries again once
    // there is text.
    if (!session || !inlineForm || session->translation || session->text.isEmpty())
        return;
    // The flag, the target and the number are set before the call, so a callback that runs at once
    // passes the number test and its cleared flag is not overwritten.
    busy = true;
    startedTarget = session->targetLanguage;
    // If request 1 is still out when the target changes, request 2 starts; answer 1 then fails the
    // number test and leaves busy set for request 2.
    const int id = ++request;
    // The answer can arrive after the pane is destroyed; the QPointer is null by then and the
    // callback stops.
    QPointer<TranslatePane> self(this);
    translator.translate(session->text, TranslationRules::detectSourceLanguage(session->text),
        session->targetLanguage, [self, id](std::optional<QString> translated) {
            // An answer for a target the user has since moved away from is dropped.
            if (!self || id != self->request || !self->session)
                return;
            // Cleared before the session is written, so a refresh caused by that write already
            // sees the request as finished.
            self->busy = false;
            if (translated)
                self->session->setTranslation(*translated);
            else
                self->session->setTranslationError(failureText());
            self->refresh();
        });
    refresh();
}

void TranslatePane::copyTranslation()
{
    // The button is disabled without a translation, but this method is public and can be called
    // directly.
    if (!session || !session->translation)
        return;
    TextGrabServices& services = session->services();
    if (services.putOnClipboard)
        services.putOnClipboard(*session->translation, std::nullopt);
    if (session->onCopied)
        session->onCopied(*session->translation, OCRHistoryKind::translate);
    session->showFlash(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")));
}
