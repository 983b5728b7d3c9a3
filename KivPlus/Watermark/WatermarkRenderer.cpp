/*
 * Turns a preset into pixels in three steps: contentOf() settles which text and graphic there are,
 * overlay() or bake() supplies the surface, and drawBadge() or drawRepeated() lays the content out
 * on it. Preview and export go through the same drawing helper, so equal arguments give the same
 * layout. The layouts take their size from the painter's device but their colours from the
 * brightness of the image passed in, so the two must be equally large.
 */
#include "KivPlus/Watermark/WatermarkRenderer.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/PlusImaging.h"
#include "Platform/LargeImage.h"
#include "Platform/OutsideFile.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace WatermarkRendererLocal {

// A logo is drawn a few hundred pixels wide at most: far larger files are no logo.
constexpr qint64 maxSvgLogoBytes = 4LL * 1024 * 1024;

OutsideFile::ImageCaps logoCaps()
{
    OutsideFile::ImageCaps caps;
    caps.maxFileBytes = 32LL * 1024 * 1024;
    caps.maxSide = 4096;
    caps.maxPixels = 4096LL * 4096;
    return caps;
}

// Line breaks stay, unlike with QString::trimmed(), so blank lines around the text still count in
// its height. A text of nothing but blanks comes out empty, which later counts as no text.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// A logo takes precedence over the mark; with neither, nothing is drawn. The save and restore keep
// the smoothing hint from leaking into what the caller draws next.
void drawGraphic(QPainter& painter, const WatermarkRenderer::Content& content, const QRectF& square)
{
    if (content.logo) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(square, *content.logo);
        painter.restore();
    } else if (content.mark) {
        Mascot::draw(painter, KivMood::ready, square, true);
    }
}

// Gives a surface of at least 1 × 1 pixel, or a null image when the allocation fails, which
// callers must test for. The callers also set its pixels: overlay() clears them, bake() copies the
// image over them.
QImage newSurface(const QImage& like)
{
    QImage surface = LargeImage::allocate(
        QSize(std::max(1, like.width()), std::max(1, like.height())), QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return surface;
    surface.setColorSpace(QColorSpace(QColorSpace::SRgb));
    surface.setDotsPerMeterX(like.dotsPerMeterX());
    surface.setDotsPerMeterY(like.dotsPerMeterY());
    return surface;
}

void drawWatermark(QPainter& painter, const WatermarkRenderer::Content& content,
    const WatermarkPreset& preset, const QImage& background, double scale)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (preset.diagonal)
        WatermarkRenderer::drawRepeated(painter, content, preset, background);
    else
        WatermarkRenderer::drawBadge(painter, content, preset, background, scale);
}

} // namespace WatermarkRendererLocal

// A point is 1/72 inch, so the size is converted through the device's resolution: 32 pixels at 96
// dpi become 24 points, which that device draws 32 pixels high again. A font therefore fits only
// devices of the resolution it was made for. The fallback avoids a division by zero, and the lower
// bound is there because Qt wants a point size above zero.
QFont WatermarkRenderer::pixelFont(double pixels, QFont::Weight weight, const QPaintDevice& device)
{
    QFont font = Theme::nsUIFont(pixels, weight);
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    font.setPointSizeF(std::max(0.1, pixels * 72.0 / dpi));
    return font;
}

// Line breaks in the text are honoured: the result is as wide as the widest line and as high as
// all lines together. An empty text has no width but still the height of one line.
QSizeF WatermarkRenderer::textSize(const QString& text, const QFont& font, const QPaintDevice& device)
{
    if (text.isEmpty())
        return { 0, QFontMetricsF(font, &device).height() };
    const QFontMetricsF metrics(font, &device);
    return metrics.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop, text).size();
}

std::optional<QImage> WatermarkRenderer::loadLogo(const QString& path)
{
    using namespace WatermarkRendererLocal;
    if (path.isEmpty())
        return std::nullopt;
    // The path is a setting, and anything may stand at it by now: only a regular file of a logo's
    // size is read, and a picture is measured before it is decoded (the preview paints with it).
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        const std::variant<QByteArray, OutsideFile::Refusal> bytes = OutsideFile::read(path, maxSvgLogoBytes);
        if (!std::holds_alternative<QByteArray>(bytes))
            return std::nullopt;
        QSvgRenderer renderer(std::get<QByteArray>(bytes));
        if (!renderer.isValid())
            return std::nullopt;
        // A drawing without a size of its own counts as a square. The scaling fits the longer side
        // to 512 and also enlarges: 1000 × 250 becomes 512 × 128, and 100 × 50 becomes 512 × 256.
        // A very thin drawing could round to zero pixels, hence the minimum of 1 × 1 below.
        QSizeF size = renderer.defaultSize();
        if (size.isEmpty())
            size = QSizeF(512, 512);
        size.scale(512, 512, Qt::KeepAspectRatio);
        QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    std::variant<QImage, OutsideFile::Refusal> image = OutsideFile::decodeImage(path, logoCaps());
    if (QImage* decoded = std::get_if<QImage>(&image))
        return std::move(*decoded);
    return std::nullopt;
}

std::optional<QImage> WatermarkRenderer::logoImage(const WatermarkPreset& preset)
{
    if (preset.content == WatermarkPreset::Content::text || !preset.logoPath)
        return std::nullopt;
    return loadLogo(*preset.logoPath);
}

WatermarkRenderer::Content WatermarkRenderer::contentOf(const WatermarkPreset& preset)
{
    return contentOf(preset, logoImage(preset));
}

// With content `both` and no logo, the result is the text and the mark, or the text alone while
// `pending`. A logo passed in for a text-only preset is dropped, and a logo-only preset ignores
// its text.
WatermarkRenderer::Content WatermarkRenderer::contentOf(
    const WatermarkPreset& preset, std::optional<QImage> logo, bool pending)
{
    Content content;
    if (preset.content != WatermarkPreset::Content::text)
        content.logo = std::move(logo);
    if (preset.content != WatermarkPreset::Content::logo)
        content.text = WatermarkRendererLocal::trimmedSpacesAndTabs(preset.text);
    // A logo still being decoded is not swapped for the mark: the preview would flash it.
    content.mark = preset.content != WatermarkPreset::Content::text && !content.logo && !pending;
    return content;
}

// Apart from the margin, all measures follow from the height. For a 1000 × 800 image at 4 %, scale
// 1, margin 12, anchor 8 and a text 150.2 wide without a graphic: height 40, font 18.4, inset
// 15.2, width 2 × 15.2 + 151 = 181.4, and the corner at x = 806.6, y = 748. A graphic beside the
// text would add 27.6 for itself and 12.4 for the gap.
WatermarkRenderer::Badge WatermarkRenderer::badgeGeometry(int imageWidth, int imageHeight,
    const WatermarkPreset& preset, double scale, double textWidth, bool hasText, bool hasGraphic)
{
    Badge b;
    const double W = imageWidth, H = imageHeight;
    // The minimum keeps the badge readable on small images: at 4 % it takes over below a width of
    // 350 pixels.
    b.height = std::max(14.0, preset.sizePercent * W / 100);
    b.fontSize = 0.46 * b.height;
    b.graphic = hasGraphic ? 0.69 * b.height : 0;
    b.gap = hasGraphic && hasText ? 0.31 * b.height : 0;
    const double tw = hasText ? std::ceil(textWidth) : 0;
    b.inset = 0.38 * b.height;
    // Without a text the badge is a square, and the graphic sits in its middle.
    b.width = hasText ? 2 * b.inset + b.graphic + b.gap + tw : b.height;
    // The margin is in points and becomes pixels here: 12 at scale 2 is 24. It has no effect along
    // an axis on which the badge is centred: anchor 5 is row 1, column 2, so only the right margin
    // counts.
    const double m = preset.marginPt * scale;
    const int row = preset.anchor / 3, column = preset.anchor % 3;
    const double x = column == 0 ? m : column == 1 ? (W - b.width) / 2 : W - b.width - m;
    const double y = row == 0 ? m : row == 1 ? (H - b.height) / 2 : H - b.height - m;
    b.exact = QRectF(x, y, b.width, b.height);
    b.rect = b.exact.toAlignedRect();
    return b;
}

// For 900 × 1600 the cells are 300 wide, 1600 / 198 is about 8.1, and 8 rows of 200 come out. For
// 1200 × 800 it is 800 / 264, about 3, so 3 rows. A width of zero also ends at 3 rows, and the
// upper limit bounds the drawing loop for extremely narrow, tall images.
WatermarkRenderer::Grid WatermarkRenderer::repeatGrid(int imageWidth, int imageHeight)
{
    Grid grid;
    grid.cellWidth = imageWidth / 3.0;
    const double ideal = grid.cellWidth > 0 ? imageHeight / (0.66 * grid.cellWidth) : 0;
    const long rows = std::isfinite(ideal) ? std::lround(ideal) : 3;
    grid.rows = rows < 4 ? 3 : static_cast<int>(std::min<long>(rows, 100000));
    grid.rowHeight = imageHeight / double(grid.rows);
    return grid;
}

void WatermarkRenderer::drawBadge(QPainter& painter, const Content& content, const WatermarkPreset& preset,
    const QImage& image, double scale)
{
    QPaintDevice& device = *painter.device();
    const int W = device.width(), H = device.height();
    const bool hasText = !content.text.isEmpty();
    // Must stay the same formula as in badgeGeometry(): the text has to be measured before the
    // geometry can be computed, yet it is drawn at the geometry's font size. If one changed alone,
    // the badge would no longer fit its text.
    const double probeHeight = std::max(14.0, preset.sizePercent * W / 100);
    const QFont font = pixelFont(0.46 * probeHeight, Theme::Weight::semibold, device);
    const QSizeF text = hasText ? textSize(content.text, font, device) : QSizeF();
    const Badge b = badgeGeometry(W, H, preset, scale, text.width(), hasText, content.hasGraphic());

    // A dark background gets a white plate with dark ink. Without automatic colours the plate
    // stays dark whatever lies behind it.
    const bool light = preset.autoColor && PlusImaging::meanLuminance(image, QRectF(b.rect)) < 0.4;
    const QColor plate = light ? QColor(Qt::white) : Theme::nsNight();
    const QColor ink = light ? Theme::nsInk() : Theme::nsSnow();
    const double a = std::clamp(preset.opacity, 0.1, 1.0);

    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(b.rect), 0.31 * b.height, 0.31 * b.height);
    QColor fill = plate;
    fill.setAlphaF(float(a));
    painter.fillPath(shape, fill);

    // Text and graphic go into a layer of their own, laid down at one alpha: at the default opacity
    // they are opaque while the plate shows 72 %.
    QImage layer(b.rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The translation lets the layer be drawn in the device's coordinates. This painter ends
        // with the block, before the layer itself is painted.
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.translate(-QPointF(b.rect.topLeft()));
        const QPointF centre = QRectF(b.rect).center();
        double x0 = hasText ? b.rect.left() + b.inset : centre.x() - b.graphic / 2;
        if (content.hasGraphic()) {
            WatermarkRendererLocal::drawGraphic(
                p, content, QRectF(x0, centre.y() - b.graphic / 2, b.graphic, b.graphic));
            x0 += b.graphic + b.gap;
        }
        if (hasText) {
            // The font is made anew because the layer may have another resolution than the device
            // the text was measured on.
            p.setFont(pixelFont(b.fontSize, Theme::Weight::semibold, layer));
            p.setPen(ink);
            p.drawText(QRectF(x0, centre.y() - text.height() / 2, text.width() + 1, text.height() + 1),
                Qt::AlignLeft | Qt::AlignTop, content.text);
        }
    }
    // At an opacity of 0.36 the plate gets 0.36 and the layer 0.5; from 0.72 upwards the layer
    // stays opaque while the plate goes on getting denser.
    painter.setOpacity(painter.opacity() * std::min(a / 0.72, 1.0));
    painter.drawImage(b.rect.topLeft(), layer);
    painter.restore();
}

void WatermarkRenderer::drawRepeated(
    QPainter& painter, const Content& content, const WatermarkPreset& preset, const QImage& image)
{
    QPaintDevice& device = *painter.device();
    const int W = device.width(), H = device.height();
    const Grid grid = repeatGrid(W, H);
    const bool graphic = content.hasGraphic();
    double f = std::max(10.0, W * preset.sizePercent / 100 * 0.7);
    QFont font = pixelFont(f, Theme::Weight::heavy, device);
    QSizeF text = textSize(content.text, font, device);
    const auto measured = [&] { return content.text.isEmpty() ? 0.0 : text.width(); };
    // Shrinks the font in steps of 8 % until the turned group fits 95 % of a cell; 0.87 is about
    // the cosine of the 30° turn. In a cell 333 wide the limit is about 317: a group of 400 counts
    // as 348, then about 320, then about 295, which fits. The 1.5 × f has to equal `lead` below
    // (1.2 f + 0.3 f). Once the size is 8 or less the loop stops, even if a long text is still too
    // wide.
    while ((measured() + (graphic ? 1.5 * f : 0)) * 0.87 > 0.95 * grid.cellWidth && f > 8) {
        f *= 0.92;
        font = pixelFont(f, Theme::Weight::heavy, device);
        text = textSize(content.text, font, device);
    }
    const double c = 1.2 * f;
    const double lead = graphic ? c + 0.3 * f : 0;
    const double D = measured() + lead;
    // Unlike the badge, which keeps at least 10 %, the repeated mark may fade out entirely.
    const double opacity = std::clamp(preset.opacity, 0.0, 1.0);

    // Every cell shows the same turned group in one of two colours: each colour's group is drawn
    // once into a stamp and laid at the cell centres (large turned text is slow to draw nine times).
    QRectF group(-D / 2, -c / 2, graphic ? c : 0, graphic ? c : 0);
    // Text and graphic are laid around (0, 0), so the rotation turns the group about its own
    // middle.
    const QRectF textRect(-D / 2 + lead, -text.height() / 2, text.width() + 1, text.height() + 1);
    if (!content.text.isEmpty())
        group = group.isEmpty() ? textRect : group.united(textRect);
    QTransform turn;
    turn.rotate(-30);
    // The two extra pixels on each side leave room for antialiased edges.
    const QRectF turned = turn.mapRect(group).adjusted(-2, -2, 2, 2);
    const auto stampOf = [&](const QColor& colour) {
        QImage stamp(turned.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        if (stamp.isNull())
            return stamp;
        stamp.setDotsPerMeterX(image.dotsPerMeterX());
        stamp.setDotsPerMeterY(image.dotsPerMeterY());
        stamp.fill(Qt::transparent);
        QPainter p(&stamp);
        p.setRenderHints(painter.renderHints());
        // The order matters: the shift is in the stamp's own axes, so it has to come before the
        // turn.
        p.translate(-turned.topLeft());
        p.rotate(-30);
        if (graphic) {
            p.save();
            p.setOpacity(opacity);
            WatermarkRendererLocal::drawGraphic(p, content, QRectF(-D / 2, -c / 2, c, c));
            p.restore();
        }
        if (!content.text.isEmpty()) {
            QColor pen = colour;
            pen.setAlphaF(float(opacity));
            p.setFont(pixelFont(f, Theme::Weight::heavy, stamp));
            p.setPen(pen);
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, content.text);
        }
        return stamp;
    };
    // Stamps are made on first use, so an image that is dark throughout never renders the ink one.
    QImage inkStamp, whiteStamp;
    for (int r = 0; r < grid.rows; ++r) {
        for (int k = 0; k < 3; ++k) {
            const QRectF cell(k * grid.cellWidth, r * grid.rowHeight, grid.cellWidth, grid.rowHeight);
            // Each cell is judged by its own part of the background, so neighbouring cells may
            // differ in colour.
            const bool white = preset.autoColor && PlusImaging::meanLuminance(image, cell) <= 0.45;
            QImage& stamp = white ? whiteStamp : inkStamp;
            if (stamp.isNull())
                stamp = stampOf(white ? QColor(Qt::white) : Theme::nsInk());
            // The box's corner is relative to the group's middle, so adding it to the cell's
            // centre puts the group's middle there.
            painter.drawImage(cell.center() + turned.topLeft(), stamp);
        }
    }
}

std::optional<QImage> WatermarkRenderer::overlay(
    const QImage& base, const WatermarkPreset& preset, double scale)
{
    return overlay(base, contentOf(preset), preset, scale);
}

std::optional<QImage> WatermarkRenderer::overlay(
    const QImage& base, const Content& content, const WatermarkPreset& preset, double scale)
{
    if (content.isEmpty())
        return std::nullopt;
    QImage surface = WatermarkRendererLocal::newSurface(base);
    if (surface.isNull())
        return std::nullopt;
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    if (!painter.isActive())
        return std::nullopt;
    WatermarkRendererLocal::drawWatermark(painter, content, preset, base, scale);
    // Ended by hand because the return value is built from the surface before the local painter
    // would be destroyed.
    painter.end();
    return surface;
}

QImage WatermarkRenderer::bake(const QImage& image, const WatermarkPreset& preset, double scale)
{
    return bake(image, contentOf(preset), preset, scale);
}

QImage WatermarkRenderer::bake(
    const QImage& image, const Content& content, const WatermarkPreset& preset, double scale)
{
    if (image.isNull() || content.isEmpty())
        return image;
    QImage surface = WatermarkRendererLocal::newSurface(image);
    if (surface.isNull())
        return image;
    {
        QPainter painter(&surface);
        if (!painter.isActive())
            return image;
        // Source mode replaces the surface's pixels, alpha included, so nothing left in the new
        // surface shows through transparent parts. The switch back to SourceOver is needed for the
        // watermark to blend with the image instead of replacing it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        WatermarkRendererLocal::drawWatermark(painter, content, preset, image, scale);
    }
    return surface;
}
