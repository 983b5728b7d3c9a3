/*
 * Keeps a mood, a side length and an optional spark setting for a widget that paints from them;
 * the mood alone can be changed after construction, so the size set there stays valid.
 */
#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <QWidget>

#include <optional>

// The mascot in a square of `size` × `size` logical pixels, drawn centred.
class KivMascotView : public QWidget {
    Q_OBJECT
public:
    KivMascotView(
        KivMood mood, double size, std::optional<bool> spark = std::nullopt, QWidget* parent = nullptr);

    KivMood mood() const { return currentMood; }
    void setMood(KivMood mood);
    double side() const { return sideLength; }
    std::optional<bool> spark() const { return sparkShown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KivMood currentMood;
    double sideLength;
    std::optional<bool> sparkShown;
};
