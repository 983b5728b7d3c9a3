#pragma once

#include <QPointer>
#include <QWidget>

class ChipButton;
class OCRSession;
class OCRTextBox;
class QRNote;

// The text view of a result: the three option chips and the text box.
class TextPane : public QWidget {
    Q_OBJECT
public:
    TextPane(OCRSession* session, int width, double maxHeight, QWidget* parent = nullptr);
    void refresh();

    ChipButton* optionChip(int index) const { return chips[index]; }
    OCRTextBox* textBox() const { return box; }

private:
    QPointer<OCRSession> session;
    ChipButton* chips[3] {};
    OCRTextBox* box = nullptr;
};
