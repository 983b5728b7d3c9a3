/*
 * Frames a shot in two stages: layout works out the canvas size and the shot's place in whole
 * pixels, then render paints the background, the shadow and the shot on top of one another in that
 * order. Lengths set in points are multiplied by the scale to reach pixels. The shot is painted at
 * its own size, so the canvas grows around it or, at the size cap, crops it.
 */
#include "KivPlus/Beautify/BeautifyRenderer.h"

#include "KivEditor/ShadowLayer.h"
#include "KivPlus/Beautify/BeautifyPictures.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "Platform/LargeImage.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace BeautifyRendererLocal {

// Halves away from zero; an unusable number falls to 1 so a bitmap can still be made.
int roundSide(double value)
{
    if (!std::isfinite(value))
        return 1;
    return static_cast<int>(std::clamp(std::round(value), 1.0, 1e9));
}

int roundOffset(double value)
{
    return std::isfinite(value) ? static_cast<int>(std::round(value)) : 0;
}

// Divides by the picture's sides, so drawBackground rules out a null picture first. An 800×400
// picture on a 400×400 canvas gives k = max(0.5, 1) = 1 and a target starting at x = -200.
void drawPicture(QPainter& painter, const QImage& picture, const QSizeF& canvas)
{
    // Aspect fill, centred; what lies beyond the canvas is cut.
    const double k = std::max(canvas.width() / picture.width(), canvas.height() / picture.height());
    const QSizeF size(picture.width() * k, picture.height() * k);
    const QRectF target(
        QPointF((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

void drawBackground(QPainter& painter, const BeautifySettings& settings, const QSizeF& canvas)
{
    const QRectF all(QPointF(), canvas);
    switch (settings.background) {
    case BeautifySettings::Background::gradient:
        GradientPreset::clamped(settings.gradient).draw(painter, all);
        return;
    case BeautifySettings::Background::color:
        painter.fillRect(all,
            QColor::fromRgbF(float(std::clamp(settings.color.r, 0.0, 1.0)),
                float(std::clamp(settings.color.g, 0.0, 1.0)),
                float(std::clamp(settings.color.b, 0.0, 1.0))));
        return;
    case BeautifySettings::Background::image: {
        const std::optional<QImage> picture
            = settings.imagePath ? BeautifyPictures::load(*settings.imagePath) : std::nullopt;
        if (picture && !picture->isNull())
            drawPicture(painter, *picture, canvas);
        else
            GradientPreset::clamped(0).draw(painter, all);
        return;
    }
    case BeautifySettings::Background::none:
        return;
    }
}

} // namespace BeautifyRendererLocal

double BeautifyRenderer::shadowBlur(int level)
{
    static constexpr std::array<double, 4> blur { 0, 12, 28, 56 };
    // Clamped before the cast, since a negative level would become a huge index. Level 2 gives 28
    // × 0.5 = 14.
    return blur[static_cast<size_t>(std::clamp(level, 0, 3))] * 0.5;
}

double BeautifyRenderer::shadowAlpha(int level)
{
    static constexpr std::array<double, 4> alpha { 0, 0.25, 0.35, 0.5 };
    return alpha[static_cast<size_t>(std::clamp(level, 0, 3))];
}

BeautifyRenderer::Layout BeautifyRenderer::layout(
    const BeautifySettings& settings, int width, int height, double scale)
{
    using namespace BeautifyRendererLocal;
    // Padding counts once for each of two opposite edges. A 1000×500 shot at scale 2 with 64
    // points gets 1256×756; the square ratio raises the height to 1256, and the shot lands at
    // (128, 378).
    const double p = settings.paddingPt * scale * 2;
    double w = width + p, h = height + p;
    if (const std::optional<double> r = BeautifySettings::targetRatio(settings.ratio)) {
        if (w / h > *r)
            h = w / *r;
        else
            w = h * *r;
    }
    // One factor shrinks both sides, which keeps the ratio, but the shot is not shrunk with them,
    // so offsets can turn negative. At scale 1 with 64 points of padding, an 8000×1000 shot asks
    // for 8128×1128, gets 6000×833 and starts at (-1000, -84).
    const double cap = maxCanvasSide * scale;
    if (w > cap || h > cap) {
        const double k = std::min(cap / w, cap / h);
        w *= k;
        h *= k;
    }
    Layout layout;
    layout.canvasWidth = roundSide(w);
    layout.canvasHeight = roundSide(h);
    layout.imageX = roundOffset((layout.canvasWidth - width) / 2.0);
    layout.imageY = roundOffset((layout.canvasHeight - height) / 2.0);
    layout.imageWidth = width;
    layout.imageHeight = height;
    return layout;
}

std::optional<BeautifyRenderer::Result> BeautifyRenderer::render(
    const QImage& image, bool hasAlpha, const BeautifySettings& settings, double scale)
{
    using namespace BeautifyRendererLocal;
    if (image.isNull())
        return std::nullopt;
    const Layout l = layout(settings, image.width(), image.height(), scale);
    // Renders follow one another while a slider moves: the canvas takes the kept image memory.
    QImage canvas = LargeImage::allocate(
        QSize(std::max(1, l.canvasWidth), std::max(1, l.canvasHeight)), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.setColorSpace(QColorSpace(QColorSpace::SRgb));
    canvas.setDotsPerMeterX(image.dotsPerMeterX());
    canvas.setDotsPerMeterY(image.dotsPerMeterY());
    // The `none` background paints nothing, so this fill is what leaves its padding transparent.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    if (!painter.isActive())
        return std::nullopt;
    drawBackground(painter, settings, QSizeF(canvas.size()));

    const QRectF shot(l.imageX, l.imageY, l.imageWidth, l.imageHeight);
    if (hasAlpha) {
        painter.drawImage(shot.topLeft(), image);
        // Ended before the canvas is copied into the result: copying a QImage that is still being
        // painted on duplicates its pixels.
        painter.end();
        return Result { canvas, shot.topLeft() };
    }
    const double k = std::max(0.0, settings.corner * scale);
    // Each radius stops at half its own side: a 20×100 shot with k = 24 gets rx = 10 and ry = 24.
    const double rx = std::min(l.imageWidth / 2.0, k), ry = std::min(l.imageHeight / 2.0, k);
    QPainterPath rounded;
    rounded.addRoundedRect(shot, rx, ry);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the clip is set, because the shadow spreads outside the rounded shape and the
    // clip would cut it off.
    if (settings.shadow >= 1) {
        const double blur = scale * shadowBlur(settings.shadow);
        const ShadowStyle style { blur / 3, blur, shadowAlpha(settings.shadow) };
        ShadowLayer::draw(painter, shot, style, [&rounded](QPainter& p) { p.fillPath(rounded, Qt::white); });
    }
    if (rx > 0 && ry > 0)
        painter.setClipPath(rounded);
    painter.drawImage(shot.topLeft(), image);
    painter.end();
    return Result { canvas, shot.topLeft() };
}
