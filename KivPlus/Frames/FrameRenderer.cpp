/*
 * Computes where everything goes on a store image and then paints it. compose() first asks
 * layout() for all measures, then paints the background, the headline and the devices from them,
 * so drawing decides no sizes of its own. layout() works in a fixed order: shots are scaled to the
 * main one, the row is summed, the canvas is sized, the headline is measured, and the devices get
 * the room that is left. Image 0 is the main shot throughout.
 */
#include "KivPlus/Frames/FrameRenderer.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "Platform/ImageMemory.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FrameRendererLocal {

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

// Text is measured against a device at the resolution the composition draws on, so that sizes
// in pixels mean the same when it is measured and when it is drawn.
const QImage& measuringDevice()
{
    // One pixel is enough, since only the device's resolution matters to the metrics. Each thread
    // builds its own on first use, so renders on several pool threads share nothing here.
    thread_local const QImage device(1, 1, QImage::Format_RGB32);
    return device;
}

// Used both for measuring and for drawing, so the two cannot drift apart in size or weight.
QFont headlineFont(double size, const QPaintDevice& device)
{
    return WatermarkRenderer::pixelFont(size, Theme::Weight::heavy, device);
}

} // namespace FrameRendererLocal

// Averages the luma of the preset's colours and compares it with one half. White and pure blue
// give (1 + 0.0722) / 2 = 0.54, hence ink. An invalid colour adds nothing but still counts in the
// divisor, and a preset without colours gets white text.
bool FrameRenderer::inkOnPreset(int gradient)
{
    const GradientPreset& preset = GradientPreset::clamped(gradient);
    if (preset.colors.isEmpty())
        return false;
    double sum = 0;
    for (const QColor& color : preset.colors) {
        const QColor rgb = color.toRgb();
        if (rgb.isValid())
            sum += 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF();
    }
    return sum / preset.colors.size() > 0.5;
}

std::optional<FrameRenderer::Layout> FrameRenderer::layout(
    const QList<QImage>& images, const FrameSettings& settings, double previewScale)
{
    using namespace FrameRendererLocal;
    if (images.isEmpty())
        return std::nullopt;
    // The main shot stands in the middle of a trio. With too few images the list repeats them: one
    // image gives 0, 0, 0 and two give 1, 0, 1. Images after the third are not used.
    Layout out;
    if (settings.layout == FrameLayout::single)
        out.shots = { 0 };
    else if (images.size() < 2)
        out.shots = { 0, 0, 0 };
    else if (images.size() == 2)
        out.shots = { 1, 0, 1 };
    else
        out.shots = { 1, 0, 2 };
    const double mainHeight = images.first().height();
    // Brings every shot to the main shot's height, then shrinks the side ones to 86%. With a main
    // shot 2000 high, a side shot 1000 high gets s = 2 * 0.86 = 1.72 and becomes 1720 high. The
    // max() avoids a division by zero for an empty shot.
    for (std::size_t i = 0; i < out.shots.size(); ++i) {
        const QImage& shot = images.at(out.shots[i]);
        const double f = (out.shots.size() == 1 || i == 1) ? 1.0 : 0.86;
        const double s = mainHeight / std::max(1, shot.height()) * f;
        out.geometries.emplace_back(settings.device, QSizeF(shot.width() * s, shot.height() * s));
    }
    // Measured on the first device, which in a trio is the left one and not the main one.
    out.gap = 0.1 * out.geometries.front().body.width();
    for (const DeviceGeometry& geometry : out.geometries) {
        out.rowWidth += geometry.body.width();
        out.tallest = std::max(out.tallest, geometry.body.height());
    }
    out.rowWidth += (static_cast<double>(out.geometries.size()) - 1) * out.gap;
    const double longest = std::max(out.rowWidth, out.tallest);
    out.headline = settings.hasHeadline();
    if (const std::optional<QSize> store = StoreSizes::pixels(settings.output)) {
        out.canvas = QSize(rounded(store->width() * previewScale), rounded(store->height() * previewScale));
    } else {
        // A fitted canvas has a border of a tenth of the longer measure. A row 1000 wide and 2000
        // tall without headline gives g = 200 and a canvas of 1400 × 2400; with bleed one border
        // goes and 82% of the height counts, so 200 + 1640 = 1840 high. A headline adds 15.6% of
        // the canvas width.
        const double g = 0.1 * longest;
        const double band = out.headline ? 0.156 * (out.rowWidth + 2 * g) : 0;
        out.canvas = QSize(rounded(out.rowWidth + 2 * g),
            rounded(g * (settings.bleed ? 1 : 2) + out.tallest * (settings.bleed ? 0.82 : 1) + band));
    }
    const double W = out.canvas.width();
    const double H = out.canvas.height();
    const double p = 0.07 * std::min(W, H);
    out.margin = p;
    double top = p;
    double bottom = H - p;
    if (out.headline) {
        // The tighter side limits the text: on 1290 × 2796 the height allows 167.8 and the width
        // 96.75, so 96.75 is used.
        out.fontSize = std::min(0.06 * H, 0.075 * W);
        const double tw = W - 2 * p;
        const QFontMetricsF metrics(headlineFont(out.fontSize, measuringDevice()), &measuringDevice());
        // The box is far taller than a title needs, so that only the width wraps the text and the
        // result is its natural height.
        const double th
            = metrics
                  .boundingRect(QRectF(0, 0, tw, 10000), Qt::AlignHCenter | Qt::TextWordWrap, settings.title)
                  .height();
        const double ty = settings.titleOnTop ? p : H - p - th;
        out.headlineBox = QRectF(p, ty, tw, th);
        if (settings.titleOnTop)
            top = ty + th + 0.7 * p;
        else
            bottom = ty - 0.7 * p;
    }
    // The devices run off the edge opposite the title, so the margin on that side is dropped.
    // Without a headline a bottom title setting still picks the top edge, and the bottom margin
    // goes as well.
    if (settings.bleed) {
        if (settings.titleOnTop) {
            bottom = H;
        } else {
            top = 0;
            if (!out.headline)
                bottom = H;
        }
    }
    out.content = QRectF(p, top, W - 2 * p, bottom - top);
    // With bleed only 82% of the tallest device has to fit the height. The lower bound on the
    // scale keeps it positive even when a long title leaves no room.
    const double effective = out.tallest * (settings.bleed ? 0.82 : 1);
    out.deviceScale
        = std::max(std::min(out.content.height() / effective, out.content.width() / out.rowWidth), 0.01);
    // The baseline is the y on which all devices stand. Centred devices get half their height
    // below the middle; with bleed either the tops are pinned to the content's top, or the bottoms
    // to its bottom, and the excess crosses the far edge.
    const double k = out.deviceScale;
    if (!settings.bleed)
        out.baseline = out.content.center().y() + out.tallest * k / 2;
    else if (settings.titleOnTop)
        out.baseline = out.content.top() + out.tallest * k;
    else
        out.baseline = out.content.bottom();
    return out;
}

// The pointers refer into both arguments, which must outlive the result and stay unchanged. A
// device whose shot index lies past the images is skipped.
std::vector<std::pair<const DeviceGeometry*, const QImage*>> FrameRenderer::nextPair(
    const Layout& layout, const QList<QImage>& images)
{
    std::vector<std::pair<const DeviceGeometry*, const QImage*>> pairs;
    for (std::size_t i = 0; i < layout.geometries.size() && i < layout.shots.size(); ++i) {
        if (layout.shots[i] < images.size())
            pairs.emplace_back(&layout.geometries[i], &images.at(layout.shots[i]));
    }
    return pairs;
}

std::optional<QImage> FrameRenderer::compose(const QList<QImage>& images, const FrameSettings& settings,
    const std::optional<QString>& url, double previewScale)
{
    using namespace FrameRendererLocal;
    const std::optional<Layout> measured = layout(images, settings, previewScale);
    if (!measured)
        return std::nullopt;
    const Layout& l = *measured;
    // Kept image memory: the first write to 60 MB of fresh pages cost more than all the drawing.
    const int width = std::max(l.canvas.width(), 1);
    const int height = std::max(l.canvas.height(), 1);
    // Falls back to an ordinary allocation when the kept memory gives no image; only if that fails
    // too is there no result.
    QImage canvas = ImageMemory::image(width, height, QImage::Format_RGB32);
    if (canvas.isNull())
        canvas = QImage(width, height, QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    // The main shot's space labels the whole canvas; setting it converts no pixels.
    const QColorSpace space = images.first().colorSpace();
    // Images here are RGB (Qt has no other colour model for them), so a valid space is kept.
    canvas.setColorSpace(space.isValid() ? space : QColorSpace(QColorSpace::SRgb));
    const double W = l.canvas.width();
    const double H = l.canvas.height();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    GradientPreset::clamped(settings.gradient).draw(painter, QRectF(0, 0, W, H));
    if (l.headline) {
        QFont font = headlineFont(l.fontSize, canvas);
        font.setKerning(true);
        // Tightens the letters by 2% of the font size, 2 pixels at size 100. The box in layout()
        // was measured without this.
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * l.fontSize);
        painter.setFont(font);
        painter.setPen(inkOnPreset(settings.gradient) ? Theme::nsInk() : QColor(Qt::white));
        painter.drawText(l.headlineBox.adjusted(0, -2, 0, 2),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, settings.title);
    }
    painter.save();
    painter.setClipRect(QRectF(0, 0, W, H));
    const double k = l.deviceScale;
    // Centres the whole row, gaps included, in the content area. Layout measures are unscaled, so
    // each one is multiplied by k here.
    double x = l.content.center().x() - l.rowWidth * k / 2;
    for (const auto& [geometry, shot] : nextPair(l, images)) {
        // The top is found from the shared baseline, so the smaller side devices stand level with
        // the main one.
        geometry->draw(painter, *shot, url, x, l.baseline - geometry->body.height() * k, k);
        x += (geometry->body.width() + l.gap) * k;
    }
    painter.restore();
    // The painter has to release the canvas before the image is handed out.
    painter.end();
    return canvas;
}
