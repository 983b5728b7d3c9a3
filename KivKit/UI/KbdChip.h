#pragma once

#include <QColor>
#include <QWidget>

// A key chip that shows a shortcut's text in the monospaced face on a small rounded ground.
class KbdChip : public QWidget {
    Q_OBJECT
public:
    KbdChip(const QString& text, bool dark, QWidget* parent = nullptr);

    QString text() const { return chipText; }
    void setText(const QString& text);

    // Text colour and ground, in that order.
    virtual std::pair<QColor, QColor> colors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString chipText;
    bool dark;
};
