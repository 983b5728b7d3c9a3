// The loupe: the frozen pixels around the pointer, enlarged with a grid, with the pointer's
// coordinates and the centre pixel's colour.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivCapture/PixelUtils.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/PaintBands.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OverlayLoupeLocal {

// Pixels sampled per side: 15, or for the zoomed loupe 32 × f rounded with its lowest bit set.
int sampledPixels(bool zoomed, double f)
{
    if (!zoomed)
        return 15;
    // An odd count leaves one pixel in the exact middle for the pointer: f = 2 gives 64 and then
    // 65, f = 1.5 gives 48 and then 49.
    const int k = static_cast<int>(std::round(32 * f)) | 1;
    return std::max(15, k);
}

// The shadow's stacked translucent rounded rectangles under a body at `body`.
void drawShadowLayers(QPainter& painter, const QRectF& body)
{
    QColor shade = Theme::nsNight();
    const QRectF base = body.translated(0, 12);
    constexpr int steps = 8;
    // From the widest layer to the narrowest: the spread falls from 16 to 2 in steps of 2, each at
    // alpha 0.05. Where all eight overlap they build up to about 0.34, fading outwards.
    for (int i = steps; i >= 1; --i) {
        const double spread = 32.0 * i / steps / 2;
        shade.setAlphaF(0.4 / steps);
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-spread, -spread, spread, spread), 14 + spread, 14 + spread);
        painter.fillPath(path, shade);
    }
}

// A soft shadow under the body, the layers above laid down as one picture.
void drawShadow(QPainter& painter, const QRectF& body)
{
    // Drawn once per body size, pixel ratio and colour, then laid down as a picture: stacking the
    // eight translucent layers again for every pointer move cost a third of a drag step.
    struct Kept {
        QSizeF size;
        double ratio = 1;
        QRgb colour = 0;
        QImage picture;
    };
    // Shared by every view and kept without a lock, so drawing has to stay on one thread. The
    // position is not part of the key, which is why moving the loupe reuses the picture.
    static std::vector<Kept> kept;
    // Equals the widest spread in drawShadowLayers(); a smaller value would cut off the shadow's
    // rim.
    constexpr double reach = 16;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRgb colour = Theme::nsNight().rgba();
    auto found = std::find_if(kept.begin(), kept.end(),
        [&](const Kept& k) { return k.size == body.size() && k.ratio == ratio && k.colour == colour; });
    if (found == kept.end()) {
        const QSizeF extent = body.size() + QSizeF(2 * reach, 2 * reach);
        QImage picture(QSize(int(std::ceil(extent.width() * ratio)), int(std::ceil(extent.height() * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter layers(&picture);
            layers.setRenderHint(QPainter::Antialiasing, true);
            // The layers shift themselves down by 12, so the body is placed 12 higher: at y = 4
            // its shadow starts at 16 and the widest layer at 0, just inside the picture. The
            // inner block ends this painter before the picture is stored.
            drawShadowLayers(layers, QRectF(QPointF(reach, reach - 12), body.size()));
        }
        // A plain and a zoomed loupe, on a screen or two of other ratios.
        if (kept.size() >= 4)
            kept.erase(kept.begin());
        kept.push_back({ body.size(), ratio, colour, picture });
        // Erasing and appending invalidate iterators, so it is taken afresh.
        found = kept.end() - 1;
    }
    painter.drawImage(body.topLeft() - QPointF(reach, reach - 12), found->picture);
}

} // namespace OverlayLoupeLocal

using namespace OverlayLoupeLocal;

// Paints from back to front: shadow, body, then pixels, grid and bar clipped to the rounded body,
// and last the texts and the border without that clip.
void OverlayView::drawLoupe(QPainter& painter, const QImage& frozen, const QPointF& p) const
{
    const bool zoomed = owner.zoomHeld;
    const double f = owner.pixelsPerPoint(screenIndex);
    const QRectF loupe = OverlayGeometry::loupeRect(zoomed, p, size());
    const double side = loupe.width();
    const int n = sampledPixels(zoomed, f);
    // Zoomed, the cells divide the side evenly; otherwise each is 12 wide, so 15 of them span 180.
    const double cell = zoomed ? side / n : 12;
    const QPointF centre = loupe.center();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawShadow(painter, loupe);
    QPainterPath body;
    body.addRoundedRect(loupe, 14, 14);
    painter.fillPath(body, Theme::nsNight());

    painter.save();
    painter.setClipPath(body);
    // Rounds down rather than towards zero, so a point just left of or above the image gives -1
    // and not pixel 0.
    const int px = static_cast<int>(std::floor(p.x() * f));
    const int py = static_cast<int>(std::floor(p.y() * f));
    const int half = (n - 1) / 2;
    // Puts the middle of the centre cell on the middle of the loupe: 7.5 cells of 12 are 90 to
    // each side.
    const QPointF grid = centre - QPointF((half + 0.5) * cell, (half + 0.5) * cell);
    // Near an edge only the existing pixels are drawn, shifted to keep the pointer's pixel
    // centred. With px = 3 and half = 7 the range starts at -4, so the source starts at 0 and the
    // target 4 cells further right; the rest shows the body's fill.
    const QRect source = QRect(px - half, py - half, n, n).intersected(frozen.rect());
    if (!source.isEmpty()) {
        // Keeps the enlarged pixels hard-edged instead of blended.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRectF target(grid.x() + cell * (source.x() - (px - half)),
            grid.y() + cell * (source.y() - (py - half)), source.width() * cell, source.height() * cell);
        painter.drawImage(target, frozen, QRectF(source));
    }
    // Smaller cells get no grid; with 65 pixels a side of at least 390 is needed. The loop runs to
    // n inclusive to close the last cell.
    if (cell >= 6) {
        const QColor line(255, 255, 255, static_cast<int>(std::round(0.06 * 255)));
        for (int i = 0; i <= n; ++i) {
            PaintBands::fillRect(painter, QRectF(grid.x() + i * cell, loupe.top(), 1, side), line);
            painter.fillRect(QRectF(loupe.left(), grid.y() + i * cell, side, 1), line);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::nsAccent(), 1.5));
    // The inset is half the pen's width, so the frame stays inside the centre cell.
    painter.drawRect(QRectF(grid.x() + half * cell, grid.y() + half * cell, cell, cell)
                         .adjusted(0.75, 0.75, -0.75, -0.75));
    // Filled while the clip still holds, so its lower corners follow the rounded body.
    const QRectF bar(loupe.left(), loupe.bottom() - 30, side, 30);
    QColor barColor = Theme::nsNight();
    barColor.setAlphaF(0.85);
    painter.fillRect(bar, barColor);
    painter.restore();

    const QFont font = Theme::nsMonoFont(11, QFont::Medium);
    const QFontMetricsF metrics(font);
    const double top = std::round(bar.center().y() - (metrics.ascent() + metrics.descent()) / 2);
    const QString coordinates = AppSettings::shared().measureInPixels()
        ? QStringLiteral("%1, %2").arg(px).arg(py)
        : QStringLiteral("%1, %2").arg(static_cast<long long>(p.x())).arg(static_cast<long long>(p.y()));
    OverlayPill::drawText(painter, QPointF(bar.left() + 10, top), coordinates, font, Theme::nsSnow());
    // Without a colour for this pixel only the coordinates are shown.
    if (const std::optional<QColor> color = PixelUtils::colorAtPixel(frozen, px, py)) {
        const QString hex = Theme::hexString(*color);
        OverlayPill::drawText(painter, QPointF(bar.right() - 10 - metrics.horizontalAdvance(hex), top), hex,
            font, Theme::nsLime());
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::nsSteelAlt(), 1));
    // Inset by half the pen's width to keep the line within the loupe, and drawn last to cover the
    // edges of the fill.
    painter.drawRoundedRect(loupe.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.restore();
}
