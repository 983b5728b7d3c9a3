#pragma once

#include "KivEditor/EditorChrome/EditorEscHintView.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CoordinateHUD;
class EditorModel;
class KitClock;
class ZoomHUD;

// The canvas with what floats over it: the Esc banner at the top centre, the zoom strip in the
// lower left and the coordinate readout in the lower right. Only the floating controls take the
// mouse; everything else of the area is the canvas.
class CanvasArea : public QWidget {
    Q_OBJECT
public:
    CanvasArea(EditorModel& model, QWidget* canvas, KitClock& clock, QWidget* parent = nullptr);

    // Shows or removes the Esc banner as the model says and re-reads the zoom.
    void refresh();
    // Hands the canvas back (re-parented to `newParent`), so that the area can go without it.
    QWidget* releaseCanvas(QWidget* newParent);

    QWidget* canvas() const { return canvasWidget; }
    ZoomHUD* zoomHUD() const { return zoom; }
    CoordinateHUD* coordinateHUD() const { return coordinates; }
    EditorEscHintView* escHint() const { return hint; }

    // Lays out the floating controls (also after one of them changes its size).
    void placeFloating();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    EditorModel& model;
    KitClock& clock;
    QPointer<QWidget> canvasWidget;
    ZoomHUD* zoom;
    CoordinateHUD* coordinates;
    QPointer<EditorEscHintView> hint;
};
