/*
 * Lays out the canvas and the controls floating over it by hand, without a layout object.
 * refresh() pulls the banner kind and the zoom from the model; placeFloating() works out the
 * rectangles from the area's size and the controls' size hints. A resize, a layout request from a
 * child and a newly made banner all lead to placeFloating(), so geometry is decided in one place.
 */
#include "KivEditor/EditorChrome/CanvasArea.h"

#include "KivEditor/EditorChrome/CoordinateHUD.h"
#include "KivEditor/EditorChrome/EditorEscHintView.h"
#include "KivEditor/EditorChrome/ZoomHUD.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/Settings/AppSettings.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>

#include <algorithm>

CanvasArea::CanvasArea(EditorModel& editorModel, QWidget* canvas, KitClock& kitClock, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
    , clock(kitClock)
    , canvasWidget(canvas)
{
    if (canvas) {
        canvas->setParent(this);
        // setParent() hides a widget, so the canvas has to be shown again after the move.
        canvas->show();
    }
    zoom = new ZoomHUD(model, AppSettings::shared().showKeyHints(), this);
    coordinates = new CoordinateHUD(model, this);
    // Comes last because refresh() uses the zoom strip, and a banner made there is placed together
    // with both readouts.
    refresh();
}

QWidget* CanvasArea::releaseCanvas(QWidget* newParent)
{
    // Null if the canvas was destroyed elsewhere or already released, since canvasWidget is a
    // QPointer.
    QWidget* canvas = canvasWidget;
    if (canvas) {
        canvas->setParent(newParent);
        canvasWidget = nullptr;
    }
    return canvas;
}

void CanvasArea::refresh()
{
    const std::optional<EditorEscHintKind> kind = model.escHint();
    if (hint && (!kind || hint->kind() != *kind)) {
        // The banner fades out over 0.15 s; the area forgets it at once.
        EditorEscHintView* leaving = hint;
        // Clearing the pointer first lets the block below build a banner of another kind in the
        // same call, while the old one is still fading.
        hint = nullptr;
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(leaving);
        leaving->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", leaving);
        fade->setDuration(150);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade, &QPropertyAnimation::finished, leaving, &QObject::deleteLater);
        fade->start();
    }
    if (kind && !hint) {
        // The dismissal holds the model weakly, so a closed window is not kept for it.
        QPointer<EditorModel> weak(&model);
        hint = new EditorEscHintView(
            *kind,
            [weak] {
                if (weak)
                    weak->setEscHint(std::nullopt);
            },
            clock, this);
        hint->show();
        placeFloating();
    }
    zoom->refresh();
}

void CanvasArea::placeFloating()
{
    const QRect area = rect();
    if (canvasWidget)
        canvasWidget->setGeometry(area);
    // 16 px stay free on each side; an area narrower than 32 gives 0, not a negative width.
    const int inner = std::max(0, area.width() - 32);
    const QSize coordinateSize = coordinates->sizeHint();
    // The readout's widest text keeps its room, so a moving pointer never covers the hints.
    const int coordinateRoom = std::min(coordinates->widestWidth(), inner / 2);
    coordinates->setRoom(std::max(coordinateRoom, coordinateSize.width()));
    // The zoom strip gets what the readout leaves, less a gap of 8. At a width of 432, inner is
    // 400; a widest text of 180 and a current one of 120 reserve 180, so the strip may take 212.
    const int zoomRoom = std::max(0, inner - 8 - std::max(coordinateRoom, coordinateSize.width()));
    const QSize zoomSize(std::min(zoom->sizeHint().width(), zoomRoom), zoom->sizeHint().height());
    const int bottom = area.height() - 14;
    zoom->setGeometry(16, bottom - zoomSize.height(), zoomSize.width(), zoomSize.height());
    coordinates->setGeometry(area.width() - 16 - coordinateSize.width(), bottom - coordinateSize.height(),
        coordinateSize.width(), coordinateSize.height());
    zoom->raise();
    coordinates->raise();
    if (hint) {
        const int margin = EditorEscHintView::shadowMargin;
        // The banner widget is larger than its visible body by shadowMargin on each side, so the
        // limit grows by both margins and the top moves up by one, which puts the body 12 px below
        // the edge.
        const int width = std::min(hint->sizeHint().width(), inner + 2 * margin);
        const int height = hint->heightForWidth(width);
        hint->setGeometry((area.width() - width) / 2, 12 - margin, width, height);
        hint->raise();
    }
}

void CanvasArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloating();
}

bool CanvasArea::event(QEvent* event)
{
    // With no layout installed here, a child's updateGeometry() reaches the area as this event.
    if (event->type() == QEvent::LayoutRequest)
        placeFloating();
    return QWidget::event(event);
}
