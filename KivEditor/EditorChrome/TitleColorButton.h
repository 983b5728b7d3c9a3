#pragma once

#include <QAbstractButton>
#include <QColor>

class EditorModel;

// The colour under the pointer (else the current tool's colour) as a swatch and as the text that
// Tab copies; a click copies it too.
class TitleColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TitleColorButton(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the colour and the copy format; repaints only on a change.
    void refresh();
    QColor shownColor() const { return color; }
    QString colorText() const { return text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model;
    QColor color;
    QString text;
    QString caption;
};
