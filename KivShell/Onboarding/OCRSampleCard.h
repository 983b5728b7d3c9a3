#pragma once

#include <QColor>
#include <QWidget>

// The printed-looking receipt the text step asks the user to grab: fixed content, the same in both
// languages and on a white card in both appearances.
class OCRSampleCard : public QWidget {
    Q_OBJECT
public:
    OCRSampleCard(
        const QColor& ink, const QColor& mutedInk, const QColor& divider, QWidget* parent = nullptr);

    // The receipt's lines as a grab reads them, left text then right text.
    static QStringList lines();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ink;
    QColor mutedInk;
    QColor divider;
};
