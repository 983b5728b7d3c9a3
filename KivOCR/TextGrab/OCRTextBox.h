#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QTextEdit;

// A rounded box of text in the result panel: as high as its text up to a maximum, scrolling
// beyond it with a fade at the bottom edge while more text follows. An optional tail follows the
// text on a new line in the muted colour.
class OCRTextBox : public QWidget {
    Q_OBJECT
public:
    struct Style {
        bool muted = false;
        bool accent = false;
        double maxHeight = 260;
        bool selectable = true;
        double lineSpacing = 4;
        double fontSize = 13;
        double padding = 14;
    };

    OCRTextBox(const Style& style, int width, QWidget* parent = nullptr);

    void setText(const QString& text, const std::optional<QString>& tail = std::nullopt);
    void setMuted(bool muted);
    void setBoxWidth(int width);

    QString text() const { return shownText; }
    // The height of the whole content, padding included.
    double contentHeight() const { return measured; }
    double boxHeight() const { return std::min(style.maxHeight, measured); }
    double offset() const;
    bool scrolls() const { return measured > style.maxHeight + 0.5; }
    bool fadeVisible() const { return scrolls() && offset() + style.maxHeight < measured - 4; }
    // The text and the tail as shown: one document, the tail as its last paragraph.
    QTextEdit* textView() const { return body; }
    QScrollArea* scrollArea() const { return scroller; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width `lines` lines of text are wrapped at.
    int wrapWidth(int lines) const;
    void relayout();
    void refreshColors();
    void fillDocument();

    Style style;
    int boxWidth;
    QString shownText;
    std::optional<QString> shownTail;
    QScrollArea* scroller;
    QWidget* content;
    QTextEdit* body;
    QColor tailMuted;
    QWidget* fade;
    double measured = 0;
};
