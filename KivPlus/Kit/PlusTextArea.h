#pragma once

#include <QWidget>

class QPlainTextEdit;

// A text field that wraps and grows downwards: as many lines as its text needs between the lower
// and upper count, scrolling beyond; 13-point text inside 10 left and right, 7 top and bottom, on
// the field's background and outline. Typing says each new text through `textEdited`; setText
// shows one quietly.
class PlusTextArea : public QWidget {
    Q_OBJECT
public:
    PlusTextArea(const QString& placeholder, const QString& text, int minLines, int maxLines,
        QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return edit; }
    // The lines it shows now.
    int shownLines() const { return lines; }

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QPlainTextEdit* edit;
    int minLines;
    int maxLines;
    int lines = 0;
    bool settingText = false;
};
