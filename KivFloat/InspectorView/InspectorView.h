#pragma once

#include "KivFloat/InspectorView/InspectorDrawing.h"
#include "KivFloat/InspectorView/InspectorState.h"
#include "KivKit/Runtime/KitClock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ColorHUDView;
class InspectorHintBar;
class ScreenInspector;

// The interactive layer of one inspector window: it follows the pointer with the colour readout
// and live measurements, turns clicks, drags and keys into measurements, copies colours and ends
// the inspection. The rules live in InspectorState; this view feeds it events, paints it and
// carries out its effects. The readout and the key-hint bar it hosts never take mouse events.
class InspectorView : public QWidget {
    Q_OBJECT
public:
    InspectorView(
        const QImage& image, const QSize& size, ScreenInspector* inspector, QWidget* parent = nullptr);
    // With the image's pixel copy made beforehand (PixelBuffer::fromImage(image)).
    InspectorView(const QImage& image, std::optional<PixelBuffer> buffer, const QSize& size,
        ScreenInspector* inspector, QWidget* parent = nullptr);

    InspectorState& state() { return model; }
    const InspectorState& state() const { return model; }
    ColorHUDView* readout() const { return hudHost; }
    InspectorHintBar* hintBar() const { return hintHost; }
    const std::optional<QString>& flashText() const { return flashMessage; }
    void setTopInset(double inset) { topInset = inset; }

    // Follows the pointer to `point` (view points); outside the view the pointer is cleared.
    void updatePointer(const QPointF& point);
    // Forgets the pointer and the live marks and hides the readout (another window took over).
    void clearPointer();
    // Shows `text` next to the pointer for 1.4 s.
    void flash(const QString& text);
    // Places the readout beside the pointer, on the side where it fits.
    void placeHUD();

    // Where the readout goes for a pointer, its fitting size and the view size (all in points).
    static QRect hudGeometry(const QPointF& pointer, const QSize& fitting, const QSizeF& view);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void apply(const InspectorState::Effect& effect);
    void copy(const InspectorState::ColorCopy& copy);
    void updateHUD();
    void relayout();
    // Repaints what the live marks covered before and cover now.
    void repaintLive(const QRegion& before);
    QRegion currentLiveRegion() const;
    // What painting needs beside the state: the flash, the top inset and the card's place.
    InspectorDrawing::Context drawingContext() const;
    void noteInput();
    bool shiftHeld(Qt::KeyboardModifiers modifiers) const { return modifiers & Qt::ShiftModifier; }

    InspectorState model;
    QPointer<ScreenInspector> inspector;
    ColorHUDView* hudHost = nullptr;
    InspectorHintBar* hintHost = nullptr;
    std::optional<QString> flashMessage;
    KitClock::Task flashWork;
    double topInset = 0;
    bool leftDown = false;
};
