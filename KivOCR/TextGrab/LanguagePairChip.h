#pragma once

#include "KivOCR/TextGrab/ChipButton.h"

#include <QPointer>

class OCRSession;

// "en → vi": the translation's language pair; a click steps to the next target language.
class LanguagePairChip : public ChipButton {
    Q_OBJECT
public:
    explicit LanguagePairChip(OCRSession* session, QWidget* parent = nullptr);
    void refresh();
    void cycleTarget();

private:
    QPointer<OCRSession> session;
    QString sourceLabel;
};
