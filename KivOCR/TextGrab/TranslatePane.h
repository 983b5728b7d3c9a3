#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class ChipButton;
class LanguagePairChip;
class OCRSession;
class OCRTextBox;
class Translator;

// The translation view of a result. Where the system translates on the device, the text and its
// translation side by side with the language pair and a copy button; elsewhere the text with a
// note that this system does not translate.
class TranslatePane : public QWidget {
    Q_OBJECT
public:
    TranslatePane(OCRSession* session, int width, Translator& translator, QWidget* parent = nullptr);
    void refresh();
    // Asks for a translation unless one is there or the text is empty.
    void start();
    void copyTranslation();

    static QString unavailableNote();
    static QString failureText();
    bool isBusy() const { return busy; }
    ChipButton* copyButton() const { return copyChip; }
    OCRTextBox* translationBox() const { return target; }

private:
    QPointer<OCRSession> session;
    Translator& translator;
    bool inlineForm = false;
    bool busy = false;
    int request = 0;
    QString startedTarget;
    OCRTextBox* source = nullptr;
    OCRTextBox* target = nullptr;
    ChipButton* copyChip = nullptr;
    LanguagePairChip* pairChip = nullptr;
};
