/*
 * Paints the flattened document centred in the widget and turns the window's zoom commands into
 * zoom values on the model. The zoom lives in the model: commands write it there and painting
 * reads it back. A flag remembers whether the user chose the zoom, and until then a resize fits
 * the image again. The flattened image is kept with its document version, so repaints for zoom or
 * size reuse it.
 */
#include "KivEditor/EditorWindow/EditorCanvasPlaceholder.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/EditorTokens.h"
#include "KivKit/KitClock.h"
#include "Platform/Log.h"

#include <QPainter>

#include <algorithm>

EditorCanvasPlaceholder::EditorCanvasPlaceholder(EditorWindowController& controller, QWidget* parent)
    : QWidget(parent)
    , owner(controller)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    // The empty qOverload picks the update() without arguments among QWidget's overloads.
    connect(&controller.model(), &EditorModel::changed, this, qOverload<>(&QWidget::update));
}

// Takes a size in image pixels and leaves 48 points free on each side. A 2000×1600 image at scale
// 2 in an 896×696 widget gives min(800 / 1000, 600 / 800) = 0.75.
double EditorCanvasPlaceholder::fitZoom(const QSizeF& size, double maximum) const
{
    // An empty size would divide by zero, and a tiny widget gives no useful fit, so the current
    // zoom stays.
    if (size.width() <= 0 || size.height() <= 0 || width() <= 10 || height() <= 10)
        return owner.model().zoom();
    const double scale = owner.editorDocument()->shot()->scale;
    const double available
        = std::min((width() - 96.0) / (size.width() / scale), (height() - 96.0) / (size.height() / scale));
    // A widget smaller than the margins makes the value negative; the clamp lifts it to 0.05.
    return std::clamp(std::min(maximum, available), 0.05, 16.0);
}

void EditorCanvasPlaceholder::fitToWindow()
{
    // Hands control back to resizeEvent. The maximum of 1 keeps small images from being enlarged.
    zoomedByUser = false;
    owner.model().setZoom(fitZoom(owner.editorDocument()->pixelSize(), 1.0));
    update();
}

void EditorCanvasPlaceholder::fitRect(const QRectF& rect, std::optional<double> zoom, double maximum)
{
    owner.model().setZoom(zoom ? std::clamp(*zoom, 0.05, 16.0) : fitZoom(rect.size(), maximum));
    update();
}

void EditorCanvasPlaceholder::zoomToActualSize()
{
    zoomedByUser = true;
    owner.model().setZoom(1);
    update();
}

void EditorCanvasPlaceholder::zoomToSelection()
{
    // A region at most one pixel wide counts as none and falls back to fitting the whole image.
    if (const std::optional<QRectF> region = owner.model().region(); region && region->width() > 1) {
        zoomedByUser = true;
        owner.model().setZoom(fitZoom(region->size(), 8));
        update();
        return;
    }
    fitToWindow();
}

void EditorCanvasPlaceholder::setZoom(double zoom)
{
    zoomedByUser = true;
    owner.model().setZoom(std::clamp(zoom, 0.05, 16.0));
    update();
}

void EditorCanvasPlaceholder::redraw()
{
    // Makes the version test in paintEvent fail, so the image is rendered again even when the
    // document's version is unchanged.
    flattenedVersion = -1;
    update();
}

void EditorCanvasPlaceholder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!zoomedByUser)
        owner.model().setZoom(fitZoom(owner.editorDocument()->pixelSize(), 1.0));
}

void EditorCanvasPlaceholder::paintEvent(QPaintEvent*)
{
    const EditorDocumentPtr& document = owner.editorDocument();
    if (flattenedVersion != document->version()) {
        flattened = document->renderFlattened();
        flattenedVersion = document->version();
    }
    QPainter painter(this);
    painter.fillRect(rect(), Ed::surface().resolve(this));
    const double scale = document->shot()->scale;
    const double zoom = owner.model().zoom();
    // Image pixels become points, then zoom applies: 2000 / 2 × 0.75 = 750. An image larger than
    // the widget gets a negative offset and is cut equally on both sides.
    const QSizeF shown(flattened.width() / scale * zoom, flattened.height() / scale * zoom);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, flattened);
    // Resetting the start time limits the log to the first paint after opening.
    if (owner.openStartedAt) {
        const double ms = (KitClock::system().now() - *owner.openStartedAt) * 1000.0;
        owner.openStartedAt.reset();
        qCInfo(lcEditor, "Vantle editor-open %lld ms (%dx%d px)", static_cast<long long>(ms),
            document->base().width(), document->base().height());
    }
}
