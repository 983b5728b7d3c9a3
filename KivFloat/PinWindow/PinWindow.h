#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/Shot.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class PinView;
class QMenu;

// One pinned image: a frameless floating window that shows the image and nothing else until the
// pointer is over it. It moves by dragging, zooms with the wheel (Alt + wheel: opacity), returns
// to actual size on a double click, and locks into click-through. Kept below the thumbnail cards;
// it takes the keyboard only when clicked, and Escape then closes it. Main thread.
class PinWindow : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        KitClock* clock = nullptr;
        std::function<QPointF()> pointer;
        bool animate = true;
    };

    // `scale` is pixels per point, at least 1.
    PinWindow(QImage image, int number, double scale, Environment environment);
    ~PinWindow() override;

    const QUuid pinID;
    const QImage image;
    const double scale;
    const int number;

    double zoom() const { return currentZoom; }
    double opacity() const { return alpha; }
    bool isLocked() const { return locked; }
    bool isClosing() const { return closing; }
    PinView* view() const { return pinView; }

    // Centres the pin on the pointer inside `visibleFrame` at actual size, smaller when the image
    // would take more than 80 % of the frame, and fades it in.
    void showIn(const QRectF& visibleFrame);
    // Fades out over 0.12 s, hides, then calls onClose once.
    void closePin();
    void setLocked(bool value);
    void setOpacity(double value);
    // Clamped to 10 % … 800 %; the image point under `anchor` (screen coordinates, the window's
    // centre when none) stays in place.
    void setZoom(double value, std::optional<QPointF> anchor = std::nullopt);
    // "Pin 2 · 1440×900 · locked".
    QString title() const;
    // A shot of the pin's image, new id, empty context; transparent images stay transparent.
    ShotPtr makeShot() const;
    // The context menu, built anew each time in the current language; the caller owns it.
    QMenu* makeMenu();

    std::function<void(PinWindow*)> onClose;
    std::function<void()> onChange;
    std::function<void()> onCloseAll;

    // Rules kept apart from the window.
    static constexpr double minZoom = 0.1;
    static constexpr double maxZoom = 8;
    static double initialZoom(const QSizeF& imagePoints, const QRectF& frame);
    // The frame of a new pin of `size` centred on `pointer`, kept inside `frame`.
    static QRectF placement(const QSizeF& size, const QRectF& frame, const QPointF& pointer);
    static QRectF zoomedFrame(
        const QRectF& old, const QSizeF& imagePoints, double zoom, const QPointF& anchor);
    static double wheelZoom(double zoom, double dy, bool precise);
    static double wheelOpacity(double alpha, double dy, bool precise);
    static QString zoomText(double zoom);
    static QString opacityText(double alpha);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateOpacity(double to, double seconds);
    void applyGeometry(const QRectF& frame);

    Environment env;
    PinView* pinView = nullptr;
    double currentZoom = 1;
    double alpha = 1;
    bool locked = false;
    bool closing = false;
    KitClock::Task closeTask;
};
