/*
 * Stacks all steps into one tall picture, each heading above its image. layoutOf() does the
 * measuring for both public functions, so the size longImageSize() reports is the size of the
 * canvas longImage() creates. The layout needs only the captions and the shots' dimensions, so a
 * guide beyond the limits is refused before anything is rendered. Drawing then repeats the
 * layout's steps with the same font, widths and gaps; a change to one side must be made in the
 * other.
 */
#include "KivPlus/Steps/StepsExport.h"

#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace StepsExportImageLocal {

constexpr double maxContentWidth = 2400;
constexpr double maxHeight = 60000;
constexpr double maxArea = 100000000;

// Sized in pixels, so the layout does not depend on screen resolution: scale 1.5 gives 24. The
// floor of 1 is there because a pixel size must be positive.
QFont titleFont(double scale)
{
    QFont font = Theme::nsUIFont(16, Theme::Weight::semibold);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(16 * scale))));
    return font;
}

struct Layout {
    double pad = 0;
    double content = 0;
    QList<double> titleHeights;
    int width = 0;
    int height = 0;
};

// The first step's scale sets the font and padding for the whole picture. With scale 2 and images
// of 3000 × 1500 and 1000 × 800, pad is 48 and content 2400; the first image shrinks to 1200 high
// and the second keeps its 800. The canvas is 2496 wide and 2192 plus the two heading heights
// tall.
std::optional<Layout> layoutOf(const StepSnapshots& steps)
{
    if (steps.isEmpty())
        return std::nullopt;
    Layout layout;
    const double scale = steps.first().shot->scale;
    layout.pad = 24 * scale;
    double widest = 0;
    for (const StepSnapshot& step : steps)
        widest = std::max<double>(widest, step.shot->image.width());
    layout.content = std::min(maxContentWidth, widest);
    const QFontMetricsF metrics(titleFont(scale));
    double total = layout.pad;
    for (int i = 0; i < steps.size(); ++i) {
        const QImage& image = steps.at(i).shot->image;
        // Measured with the width and wrap flag that longImage() draws with, so lines break at the
        // same places; the height of 10000 merely leaves room for wrapping.
        const double t = metrics
                             .boundingRect(QRectF(0, 0, layout.content, 10000), Qt::TextWordWrap,
                                 StepsExport::heading(i, steps.at(i).text))
                             .height();
        layout.titleHeights << t;
        const double fit = image.width() > layout.content ? layout.content / image.width() : 1.0;
        const double g = std::round(image.height() * fit);
        total += t + 0.5 * layout.pad + g + layout.pad;
    }
    const double width = std::round(2 * layout.pad + layout.content);
    const double height = std::round(total);
    // Checked as doubles before the casts, so an enormous total cannot overflow an int. The
    // negated comparisons also refuse NaN. At a width of 2496 the area limit takes effect first,
    // at a height of about 40,064.
    if (!(width > 0) || !(height > 0) || height > maxHeight || width * height > maxArea)
        return std::nullopt;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    return layout;
}

} // namespace StepsExportImageLocal

std::optional<StepsExport::LongImageSize> StepsExport::longImageSize(const StepSnapshots& steps)
{
    const auto layout = StepsExportImageLocal::layoutOf(steps);
    if (!layout)
        return std::nullopt;
    return LongImageSize { layout->width, layout->height };
}

std::optional<QImage> StepsExport::longImage(const StepSnapshots& steps)
{
    using namespace StepsExportImageLocal;
    const std::optional<Layout> layout = layoutOf(steps);
    if (!layout)
        return std::nullopt;
    QImage canvas(layout->width, layout->height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels, so the fill must come before any drawing.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(titleFont(steps.first().shot->scale));
    painter.setPen(Theme::nsInk());
    double y = layout->pad;
    for (int i = 0; i < steps.size(); ++i) {
        const QImage image = renderStep(steps.at(i));
        // Wide images shrink to the content width and narrower ones keep their own size. The
        // divisor of at least 1 lets an empty image through with height 0, as in the layout.
        const double dw = std::min<double>(layout->content, image.width());
        const double dh = std::round(image.height() * dw / std::max(image.width(), 1));
        painter.drawText(
            QRectF(layout->pad, y, layout->content, 10000), Qt::TextWordWrap, heading(i, steps.at(i).text));
        // Advances by the measured heading height, not by what drawText reports, to stay in step
        // with the total that sized the canvas.
        y += layout->titleHeights.at(i) + 0.5 * layout->pad;
        painter.drawImage(QRectF(layout->pad, y, dw, dh), image);
        y += dh + layout->pad;
    }
    painter.end();
    return canvas;
}
