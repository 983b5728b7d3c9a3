/*
 * Draws the pictures of a before/after animation and lays out their timing. fitPair brings both
 * images to one canvas size; frames then has transitionFrame draw the steps between them and
 * strings the loop together as before, steps forward, after, steps back. cycle and previewProgress
 * describe the same loop as continuous time, so a change to the ramp or to the order of phases has
 * to be made in both places. Nothing is kept between calls.
 */
#include "KivPlus/GIF/GifFrames.h"

#include "KivEditor/ShadowLayer.h"
#include "KivKit/UI/Theme.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace GifFramesLocal {

// Sides are raised to at least 1 because an empty QImage is null. A failed allocation still
// returns null, which callers test. The pixels start uninitialised, so a caller must fill the
// canvas before drawing on it.
QImage blankCanvas(int width, int height)
{
    QImage canvas(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull())
        canvas.setColorSpace(QColorSpace::SRgb);
    return canvas;
}

// The divider at the wipe's edge: a white bar and knob with a soft ink shadow, and two chevrons.
void drawHandle(QPainter& painter, double edge, double width, double height)
{
    // Sizes follow the width down to a minimum: 1200 px gives a line of 3 and a radius of 20,
    // while 400 px gives 2 and 8.
    const double line = std::max(2.0, width / 400);
    const double radius = std::max(8.0, width / 60);
    const double middle = height / 2;
    QPainterPath shape;
    shape.addRect(QRectF(edge - line / 2, 0, line, height));
    shape.addEllipse(QPointF(edge, middle), radius, radius);
    // With the default odd-even rule the bar would cut a hole through the knob where they overlap.
    shape.setFillRule(Qt::WindingFill);
    // ShadowLayer casts black; the ink shadow is that mask tinted, laid under the white shape.
    const double pad = 6 * line + 4;
    // The margin leaves room for the blur: a line of 3 gives 22 px on each side.
    const QRectF area = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    // toSize rounds, so the extra pixel keeps a fractional edge inside the image.
    QImage shadow(area.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter mask(&shadow);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.translate(-area.topLeft());
        ShadowLayer::draw(mask, shape.boundingRect(), ShadowStyle { 0, 3 * line, 1.0 },
            [&shape](QPainter& p) { p.fillPath(shape, Qt::black); });
        mask.resetTransform();
        // SourceIn keeps the mask's alpha and replaces its colour, giving ink at half the mask's
        // strength.
        mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor ink = Theme::nsInk();
        ink.setAlphaF(0.5f);
        mask.fillRect(shadow.rect(), ink);
    }
    painter.drawImage(area.topLeft(), shadow);
    painter.fillPath(shape, Qt::white);
    // The chevrons point outwards. A radius of 20 gives s = 7, a = 2.8 and b = 9.1, so the left
    // tip is 9.1 px from the edge and its ends 2.8 px.
    const double s = 0.35 * radius;
    const double a = 0.4 * s;
    const double b = 1.3 * s;
    QPen pen(Theme::nsInk(), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF left[] = { { edge - a, middle - s }, { edge - b, middle }, { edge - a, middle + s } };
    const QPointF right[] = { { edge + a, middle - s }, { edge + b, middle }, { edge + a, middle + s } };
    painter.drawPolyline(left, 3);
    painter.drawPolyline(right, 3);
}

} // namespace GifFramesLocal

// Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875. The input is not clamped.
double GifFrames::ease(double x)
{
    if (x < 0.5)
        return 2 * x * x;
    const double rest = 2 - 2 * x;
    return 1 - rest * rest / 2;
}

QImage GifFrames::renderOnCanvas(const QImage& image, int width, int height)
{
    QImage canvas = GifFramesLocal::blankCanvas(width, height);
    if (canvas.isNull())
        return canvas;
    const double W = canvas.width();
    const double H = canvas.height();
    canvas.fill(Qt::white);
    if (image.width() > 0 && image.height() > 0) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The smaller ratio keeps the whole image visible, and it may enlarge: 600 × 400 on 1200 ×
        // 1200 is drawn at 1200 × 800 with 200 px of white above and below.
        const double k = std::min(W / image.width(), H / image.height());
        const QSizeF drawn(image.width() * k, image.height() * k);
        painter.drawImage(QRectF(QPointF((W - drawn.width()) / 2, (H - drawn.height()) / 2), drawn), image);
    }
    return canvas;
}

std::optional<std::pair<QImage, QImage>> GifFrames::fitPair(
    const QImage& before, const QImage& after, int width)
{
    // An after image of 2400 × 1600 is halved to 1200 × 800, and one 800 px wide keeps its size.
    // The inner max avoids dividing by zero for an empty image.
    const double s = std::min(1.0, static_cast<double>(width) / std::max(1, after.width()));
    const int W = static_cast<int>(std::lround(after.width() * s));
    const int H = static_cast<int>(std::lround(after.height() * s));
    QImage fittedBefore = renderOnCanvas(before, W, H);
    QImage fittedAfter = renderOnCanvas(after, W, H);
    if (fittedBefore.isNull() || fittedAfter.isNull())
        return std::nullopt;
    return std::make_pair(std::move(fittedBefore), std::move(fittedAfter));
}

// The canvas takes its size from `before` and both images are stretched to it, so they should
// already match, as fitPair makes them. Drawing `after` at opacity p over an opaque `before` gives
// the mix p × after + (1 − p) × before.
QImage GifFrames::transitionFrame(const QImage& before, const QImage& after, GifStyle style, double progress)
{
    QImage canvas = GifFramesLocal::blankCanvas(before.width(), before.height());
    if (canvas.isNull())
        return canvas;
    const double W = canvas.width();
    const double H = canvas.height();
    const QRectF whole(0, 0, W, H);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(whole, before);
    if (style != GifStyle::wipe) {
        painter.setOpacity(progress);
        painter.drawImage(whole, after);
        return canvas;
    }
    // Rounded to a whole pixel so that the clip falls between columns: 0.125 of 1200 px is 150.
    const double edge = static_cast<double>(std::lround(progress * W));
    painter.save();
    painter.setClipRect(QRectF(0, 0, edge, H));
    painter.drawImage(whole, after);
    painter.restore();
    if (progress > 0.001 && progress < 0.999)
        GifFramesLocal::drawHandle(painter, edge, W, H);
    return canvas;
}

int GifFrames::steps(GifStyle style)
{
    switch (style) {
    case GifStyle::wipe:
        return 16;
    case GifStyle::fade:
        return 12;
    case GifStyle::cut:
        return 0;
    }
    return 0;
}

std::vector<GifFrames::Frame> GifFrames::frames(
    const QImage& before, const QImage& after, GifStyle style, double hold)
{
    std::vector<Frame> list;
    const int n = steps(style);
    if (n == 0)
        return { { before, hold }, { after, hold } };
    // A wipe step lasts 0.0375 s, which the encoder writes as 4 hundredths, so its 15 frames take
    // 0.6 s in the file.
    const double d = rampSeconds / n;
    // Each way runs through the same steps, so every step is drawn once (in parallel, on a pool of
    // this call's own) and shared by both directions.
    std::vector<QImage> step(static_cast<std::size_t>(n));
    {
        QThreadPool pool;
        // Slot 0 stays null and unread: k = 0 and k = n would be the held images themselves.
        for (int k = 1; k < n; ++k) {
            pool.start([&step, &before, &after, style, k, n] {
                step[static_cast<std::size_t>(k)]
                    = transitionFrame(before, after, style, ease(static_cast<double>(k) / n));
            });
        }
        // The tasks hold references to locals, so they must finish before the list is built.
        pool.waitForDone();
    }
    // Copying the QImage shares its pixels and cache key, which lets the encoder recognise the
    // same step on the way back.
    const auto transition = [&](int k) {
        const QImage& frame = step[static_cast<std::size_t>(k)];
        if (!frame.isNull())
            list.push_back({ frame, d });
    };
    list.push_back({ before, hold });
    for (int k = 1; k < n; ++k)
        transition(k);
    list.push_back({ after, hold });
    for (int k = n - 1; k >= 1; --k)
        transition(k);
    return list;
}

double GifFrames::cycle(GifStyle style, double hold)
{
    return style == GifStyle::cut ? 2 * hold : 2 * hold + 2 * rampSeconds;
}

// With a hold of 1.2 s, progress is 0 until 1.2, rises until 1.8, stays 1 until 3.0 and falls
// until 3.6. `t` must already be wrapped into one cycle.
double GifFrames::previewProgress(GifStyle style, double hold, double t)
{
    if (style == GifStyle::cut)
        return t < hold ? 0 : 1;
    if (t < hold)
        return 0;
    if (t < hold + rampSeconds)
        return ease((t - hold) / rampSeconds);
    if (t < 2 * hold + rampSeconds)
        return 1;
    return 1 - ease((t - 2 * hold - rampSeconds) / rampSeconds);
}
