#pragma once

#include <QWidget>

// Explanatory text of a settings page: Inter 12 in fog/slate with 4 of extra space between lines,
// wrapped to the width it is given; boxed, it sits inset 12 × 10 on a rounded navy/mist panel.
class SettingsNote : public QWidget {
    Q_OBJECT
public:
    SettingsNote(const QString& text, bool boxed, QWidget* parent = nullptr);

    QString text() const { return noteText; }
    void setText(const QString& text);
    bool isBoxed() const { return boxed; }
    // The text colour, overriding fog/slate (a failure note is red).
    void setColor(const QColor& color);

    static constexpr double lineGap = 4;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMarginsF insets() const;

    QString noteText;
    bool boxed;
    QColor color;
};
