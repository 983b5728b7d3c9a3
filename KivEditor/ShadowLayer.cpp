#include "ShadowLayer.h"

#include <QPaintDevice>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ShadowLayerLocal {

// Three box widths whose repeated blur approximates a Gaussian of deviation sigma.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes)
        / (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> radii {};
    for (int i = 0; i < passes; ++i)
        radii[size_t(i)] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

// One box blur of radius r along rows (stride 1) or columns (stride = width), in place over
// `lines` lines of `length` values, through `scratch`.
void boxPass(std::vector<quint16>& data, int lines, int length, int lineStride, int step, int r,
    std::vector<quint16>& scratch)
{
    if (r <= 0)
        return;
    const int window = 2 * r + 1;
    scratch.resize(size_t(length));
    for (int line = 0; line < lines; ++line) {
        quint16* base = data.data() + size_t(line) * lineStride;
        for (int i = 0; i < length; ++i)
            scratch[size_t(i)] = base[size_t(i) * step];
        // Values outside the buffer are transparent.
        int sum = 0;
        for (int i = 0; i <= std::min(r, length - 1); ++i)
            sum += scratch[size_t(i)];
        for (int i = 0; i < length; ++i) {
            base[size_t(i) * step] = quint16((sum + window / 2) / window);
            const int add = i + r + 1;
            const int remove = i - r;
            if (add < length)
                sum += scratch[size_t(add)];
            if (remove >= 0)
                sum -= scratch[size_t(remove)];
        }
    }
}

QSize devicePixelSize(const QPaintDevice* device)
{
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->size();
    const double ratio = device->devicePixelRatioF();
    return QSize(int(std::ceil(device->width() * ratio)), int(std::ceil(device->height() * ratio)));
}

} // namespace ShadowLayerLocal

int ShadowLayer::extent(double sigma)
{
    const auto radii = ShadowLayerLocal::boxRadii(sigma);
    return radii[0] + radii[1] + radii[2] + 1;
}

void ShadowLayer::draw(QPainter& target, const QRectF& bounds, const ShadowStyle& style,
    const std::function<void(QPainter&)>& paint)
{
    using namespace ShadowLayerLocal;
    const QTransform toDevice = target.deviceTransform();
    const double sigma = std::max(0.0, style.blur / 2);
    const int margin = sigma > 0 ? extent(sigma) : 0;
    const int shift = int(std::ceil(std::abs(style.offsetY)));

    // Content beyond the visible area (device, then clip) still casts a shadow into it.
    QRect visible(QPoint(0, 0), devicePixelSize(target.device()));
    if (target.hasClipping())
        visible &= toDevice.mapRect(target.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    const QRect reach = visible.adjusted(-margin, -margin - shift, margin, margin + shift);
    const QRect area = toDevice.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) & reach;
    if (area.isEmpty())
        return;

    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(target.renderHints());
        p.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        paint(p);
    }

    const double ratio = target.device()->devicePixelRatioF();
    target.save();
    target.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (style.alpha > 0) {
        // The shadow buffer is the layer grown by the blur's reach on every side.
        const int sw = area.width() + 2 * margin;
        const int sh = area.height() + 2 * margin;
        std::vector<quint16> alpha(size_t(sw) * sh, 0);
        for (int y = 0; y < area.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            quint16* out = alpha.data() + size_t(y + margin) * sw + margin;
            for (int x = 0; x < area.width(); ++x)
                out[x] = quint16(qAlpha(line[x]));
        }
        if (sigma > 0) {
            std::vector<quint16> scratch;
            for (int r : boxRadii(sigma)) {
                boxPass(alpha, sh, sw, sw, 1, r, scratch);
                boxPass(alpha, sw, sh, 1, sw, r, scratch);
            }
        }
        QImage shadow(sw, sh, QImage::Format_ARGB32_Premultiplied);
        if (!shadow.isNull()) {
            const int scale = int(std::lround(std::clamp(style.alpha, 0.0, 1.0) * 256));
            for (int y = 0; y < sh; ++y) {
                auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
                const quint16* in = alpha.data() + size_t(y) * sw;
                for (int x = 0; x < sw; ++x)
                    line[x] = qRgba(0, 0, 0, (in[x] * scale + 128) >> 8);
            }
            target.drawImage(QPointF(area.left() - margin, area.top() - margin + style.offsetY), shadow);
        }
    }
    target.drawImage(QPointF(area.topLeft()), layer);
    target.restore();
}
