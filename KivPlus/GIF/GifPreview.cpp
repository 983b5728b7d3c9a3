/*
 * Paints an endless preview of the GIF by working out, at each repaint, where the wall clock falls
 * in the animation's cycle. A timer and the model's `changed` signal only request repaints;
 * images, style and hold are read afresh from the model while painting, so no animation state is
 * kept here.
 */
#include "KivPlus/GIF/GifPreview.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/GIF/GifFrames.h"
#include "KivPlus/GIF/GifModel.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

GifPreview::GifPreview(GifModel& observed, QWidget* parent)
    : DotGrid(parent)
    , model(&observed)
{
    connect(&observed, &GifModel::changed, this, qOverload<>(&QWidget::update));
    // About 60 repaints a second. A late tick makes the picture skip ahead, not slow down, since
    // progress comes from the clock.
    tick.setInterval(16);
    connect(&tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    tick.start();
}

// Wraps the time into one cycle: with a fade and a hold of 1.2 s the cycle is 3.6 s, so 10 s
// becomes 2.8 s, where the after image is held and progress is 1.
double GifPreview::progressAt(double seconds) const
{
    if (!model)
        return 0;
    const double cycle = GifFrames::cycle(model->style(), model->hold());
    return model->previewProgress(cycle > 0 ? std::fmod(seconds, cycle) : 0);
}

void GifPreview::paintEvent(QPaintEvent* event)
{
    DotGrid::paintEvent(event);
    if (!model || model->after().isNull())
        return;
    const double p = progressAt(QDateTime::currentMSecsSinceEpoch() / 1000.0);
    const QImage& after = model->after();
    const QRectF room = QRectF(rect()).adjusted(32, 32, -32, -32);
    const double k = std::min(room.width() / after.width(), room.height() / after.height());
    // A widget without room inside its 32 px margins gives a scale of 0 or less.
    if (k <= 0)
        return;
    const QSizeF size(after.width() * k, after.height() * k);
    const QRectF frame(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    painter.setClipPath(clip);
    // Shows as white bars where the before image has other proportions, as in the saved frames.
    painter.fillRect(frame, Qt::white);
    const QImage& before = model->before();
    if (!before.isNull()) {
        const double b = std::min(frame.width() / before.width(), frame.height() / before.height());
        const QSizeF shown(before.width() * b, before.height() * b);
        painter.drawImage(
            QRectF(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), before);
    }
    const bool wipe = model->style() == GifStyle::wipe;
    // Saved and restored so that the wipe's clip or the fade's opacity does not reach the divider.
    // IntersectClip keeps the rounded corners.
    painter.save();
    if (wipe)
        painter.setClipRect(
            QRectF(frame.topLeft(), QSizeF(frame.width() * p, frame.height())), Qt::IntersectClip);
    else
        painter.setOpacity(p);
    painter.drawImage(frame, after);
    painter.restore();
    if (wipe && p > 0.01 && p < 0.99) {
        const double x = frame.left() + frame.width() * p;
        QColor shadow = Theme::ink();
        // Bands of 9, 7 and 5 px overlap, so the faint ink grows darker towards the 3 px white bar
        // drawn last.
        for (int ring = 3; ring >= 1; --ring) {
            shadow.setAlphaF(0.5f / 6);
            painter.fillRect(QRectF(x - 1.5 - ring, frame.top(), 3 + 2 * ring, frame.height()), shadow);
        }
        painter.fillRect(QRectF(x - 1.5, frame.top(), 3, frame.height()), Qt::white);
    }
}
