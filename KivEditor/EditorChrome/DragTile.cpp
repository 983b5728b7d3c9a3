/*
 * Paints a small dashed tile and turns a press followed by enough movement into a copy drag of the
 * exported image. A press stores its point, a move beyond the threshold clears it and starts the
 * drag, and a release forgets it. QDrag::exec blocks while events go on running, so the tile, the
 * drag and the controller are watched through QPointer. During that time the tile filters the
 * application's events and refuses drops that come from itself.
 */
#include "KivEditor/EditorChrome/DragTile.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivKit/CallIfSet.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cmath>

DragTile::DragTile(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    setFixedSize(34, 32);
    setToolTip(Lang::pick(
        QStringLiteral("Drag the image into another app"), QStringLiteral("Kéo ảnh thả vào ứng dụng khác")));
}

void DragTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    if (hovered)
        painter.fillPath(shape, Ed::line().resolve(this));
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    QPen dashed(Ed::lineStrong().resolve(this), 1);
    dashed.setDashPattern({ 3, 3 });
    painter.strokePath(inner, dashed);
    EditorIcons::dragOut(18).paint(
        painter, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), Ed::textMuted().resolve(this));
}

void DragTile::enterEvent(QEnterEvent*)
{
    hovered = true;
    update();
}

void DragTile::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void DragTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPoint = event->position().toPoint();
}

void DragTile::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPoint || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - QPointF(*pressPoint);
    // Straight-line distance: 2 px across and 2 down is about 2.83 and still a click, 3 across and
    // 1 down is about 3.16 and starts the drag.
    if (std::hypot(moved.x(), moved.y()) <= threshold)
        return;
    // Cleared before the drag begins, so one press starts at most one drag even if its release
    // never arrives here.
    pressPoint.reset();
    beginDrag();
}

void DragTile::mouseReleaseEvent(QMouseEvent*)
{
    pressPoint.reset();
}

void DragTile::beginDrag()
{
    QPointer<EditorWindowController> controller = ChromeAccess::controller(model);
    if (!controller)
        return;
    const auto file = controller->dragFileURL(ExportPurpose::drag);
    // Without a file it ends here, before the history or the delivered tick is touched.
    if (!file)
        return;
    const ShotPtr shot = file->second;
    callIfSet(Kiv::shared().recordHistory, shot);
    controller->setDeliveredTick(model.tick());

    auto* mime = new QMimeData();
    mime->setUrls({ QUrl::fromLocalFile(file->first) });
    // On the heap: the receiver may still ask for the file's URL after exec returns.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The size is in logical pixels. At a ratio of 2, a size of 100 × 60 is scaled to 200 × 120
    // real pixels, and the ratio set on the pixmap makes it show at 100 × 60 again.
    const QSizeF size = ChromeText::dragImageSize(shot->image.size());
    const qreal ratio = devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(
        shot->image.scaled((size * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(ratio);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));

    dragging = true;
    qApp->installEventFilter(this);
    QPointer<DragTile> self(this);
    QPointer<QDrag> transfer(drag);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    // As a child of the tile the drag would be deleted with it. It is also the timer's context
    // object, so the call lapses if the drag is deleted sooner.
    if (transfer) {
        // The window may close now; the drag's data stays for the receiver a little longer.
        transfer->setParent(qApp);
        QTimer::singleShot(10000, transfer, &QObject::deleteLater);
    }
    // The tile may have been deleted while exec ran; no member can be touched then.
    if (!self)
        return;
    qApp->removeEventFilter(this);
    dragging = false;
    // Enter and leave events can be missed during a drag, so the hover is worked out from the
    // pointer's position.
    hovered = rect().contains(mapFromGlobal(QCursor::pos()));
    update();
    if (action == Qt::IgnoreAction || !controller)
        return;
    controller->setDeliveredTick(model.tick());
    if (AppSettings::shared().closeAfterExport()) {
        controller->canvas().endTextEditing();
        controller->closeWindow();
    }
}

bool DragTile::eventFilter(QObject* watched, QEvent* event)
{
    // The image cannot be dropped back into this program (the editor, Home or any other window).
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // The drag enter and move events derive from QDropEvent, so one cast fits all three.
        // Returning true keeps the event from its target.
        if (static_cast<QDropEvent*>(event)->source() == this) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
