#pragma once

#include <QAbstractButton>

// The title bar's two-line readout: a value over a caption, clickable over its whole rectangle.
class ReadoutButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReadoutButton(QWidget* parent = nullptr);

    // Repaints only when a text changes; resizes only when the width does.
    void setTexts(const QString& value, const QString& caption);
    QString value() const { return valueText; }
    QString caption() const { return captionText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString valueText;
    QString captionText;
};
