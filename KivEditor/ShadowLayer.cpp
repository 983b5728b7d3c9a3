#include "ShadowLayer.h"

#include "KivEditor/DevicePixels.h"

#include <QPaintDevice>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ShadowLayerLocal {

// Buffers kept per thread: a shadow is made for nearly every annotation of a render, and fresh
// large allocations cost more than the blur.
struct Scratch {
    std::vector<QRgb> mask;
    std::vector<quint16> values;
    std::vector<quint16> spare;
    std::vector<quint32> sums;
    std::vector<QRgb> shadow; // at device resolution
    std::vector<std::pair<int, int>> written; // per row of `shadow`, the stretch set
    std::vector<quint16> across; // mask rows scaled up across, at device resolution
    std::vector<char> acrossReady;
};

Scratch& scratch()
{
    thread_local Scratch buffers;
    return buffers;
}

// Three box radii whose repeated blur approximates a Gaussian of deviation sigma.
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

// Mean of a window of `window` values, by a multiplication instead of a division.
struct Divider {
    quint32 factor;
    explicit Divider(int window)
        : factor((65536u + quint32(window) / 2) / quint32(window))
    { }
    quint16 operator()(quint32 sum) const { return quint16((sum * factor + 32768u) >> 16); }
};

// Box blur of radius r along every row; values outside the buffer are transparent.
void blurRows(std::vector<quint16>& data, int width, int height, int r)
{
    const Divider mean(2 * r + 1);
    std::vector<quint16>& line = scratch().spare;
    line.resize(size_t(width));
    for (int y = 0; y < height; ++y) {
        quint16* row = data.data() + size_t(y) * width;
        std::copy(row, row + width, line.begin());
        quint32 sum = 0;
        for (int i = 0; i <= std::min(r, width - 1); ++i)
            sum += line[size_t(i)];
        for (int x = 0; x < width; ++x) {
            row[x] = mean(sum);
            if (x + r + 1 < width)
                sum += line[size_t(x + r + 1)];
            if (x - r >= 0)
                sum -= line[size_t(x - r)];
        }
    }
}

// Box blur of radius r down every column, row by row (one running sum per column).
void blurColumns(std::vector<quint16>& data, int width, int height, int r)
{
    const Divider mean(2 * r + 1);
    std::vector<quint16>& out = scratch().spare;
    out.resize(size_t(width) * height);
    std::vector<quint32>& sums = scratch().sums;
    sums.assign(size_t(width), 0);
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const quint16* row = data.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        quint16* target = out.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = mean(sums[size_t(x)]);
        if (y + r + 1 < height) {
            const quint16* add = data.data() + size_t(y + r + 1) * width;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += add[x];
        }
        if (y - r >= 0) {
            const quint16* remove = data.data() + size_t(y - r) * width;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= remove[x];
        }
    }
    data.swap(out);
}

// A blurred coverage mask, `step` device pixels per mask pixel, whose top-left corner lies at
// `origin` (device pixels), to be laid under content as black at `strength` / 256.
struct MaskShadow {
    const quint16* values;
    int width;
    int height;
    int step;
    QPointF origin;
    quint32 strength;
};

// Device pixel centre (d + 0.5) lies at mask coordinate (d + 0.5 - origin) / step - 0.5, between
// mask pixels `index` and `index + 1`; their weights are in 256ths, zero for one off the mask.
struct Sample {
    int index;
    int near;
    int far;
    quint32 nearWeight;
    quint32 farWeight;
};

Sample sampleAt(int device, double origin, int step, int size)
{
    const double u = (device + 0.5 - origin) / step - 0.5;
    const double whole = std::floor(u);
    int index = int(whole);
    quint32 fraction = quint32(std::lround((u - whole) * 256));
    if (fraction == 256) {
        ++index;
        fraction = 0;
    }
    const bool nearIn = index >= 0 && index < size;
    const bool farIn = index + 1 >= 0 && index + 1 < size;
    return Sample { index, std::clamp(index, 0, size - 1), std::clamp(index + 1, 0, size - 1),
        nearIn ? 256 - fraction : 0, farIn ? fraction : 0 };
}

// The runs of each mask row that hold any shadow: rows and stretches without are skipped.
std::vector<std::vector<std::pair<int, int>>> shadowRuns(const MaskShadow& m)
{
    std::vector<std::vector<std::pair<int, int>>> runs(size_t(m.height));
    for (int y = 0; y < m.height; ++y) {
        const quint16* row = m.values + size_t(y) * m.width;
        for (int x = 0; x < m.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m.width && row[x])
                ++x;
            runs[size_t(y)].emplace_back(start, x - 1);
        }
    }
    return runs;
}

// Scales the mask up bilinearly to device pixels over `area` (black, premultiplied) and draws the
// parts that hold any shadow through the painter, one to one, so clips, opacity and any device
// behave as for every other drawing. Only the stretches the shadow reaches are computed.
void composite(QPainter& target, const MaskShadow& m, const QRect& area)
{
    Scratch& s = scratch();
    const int width = area.width();
    const int height = area.height();
    // The buffer is kept all zero between calls: only the stretches written here are cleared
    // again at the end, instead of clearing the whole area every time.
    if (s.shadow.size() < size_t(width) * height)
        s.shadow.resize(size_t(width) * height, 0);
    std::vector<std::pair<int, int>>& written = s.written;
    written.assign(size_t(height), { 0, -1 });
    constexpr int tile = 64;
    const int tilesAcross = (width + tile - 1) / tile;
    std::vector<char> used(size_t(tilesAcross) * ((height + tile - 1) / tile), 0);

    std::vector<Sample> columns(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        columns[size_t(i)] = sampleAt(area.left() + i, m.origin.x(), m.step, m.width);
    const auto runs = shadowRuns(m);
    // Each mask row with shadow is scaled up across once and shared by the rows that blend it;
    // a row without shadow reads as the zero row at the end.
    s.across.resize(size_t(m.height + 1) * width);
    std::fill_n(s.across.begin() + qsizetype(m.height) * width, width, 0);
    s.acrossReady.assign(size_t(m.height), 0);
    const auto scaledRow = [&](int my) -> const quint16* {
        if (my < 0 || my >= m.height || runs[size_t(my)].empty())
            return s.across.data() + size_t(m.height) * width;
        quint16* out = s.across.data() + size_t(my) * width;
        if (!s.acrossReady[size_t(my)]) {
            const quint16* in = m.values + size_t(my) * m.width;
            for (int i = 0; i < width; ++i) {
                const Sample& c = columns[size_t(i)];
                out[i] = quint16((in[c.near] * c.nearWeight + in[c.far] * c.farWeight + 128) >> 8);
            }
            s.acrossReady[size_t(my)] = 1;
        }
        return out;
    };

    std::vector<std::pair<int, int>> merged;
    for (int j = 0; j < height; ++j) {
        const Sample row = sampleAt(area.top() + j, m.origin.y(), m.step, m.height);
        merged.clear();
        for (int my : { row.index, row.index + 1 }) {
            if (my >= 0 && my < m.height)
                merged.insert(merged.end(), runs[size_t(my)].begin(), runs[size_t(my)].end());
        }
        if (merged.empty())
            continue;
        std::sort(merged.begin(), merged.end());
        const quint16* upper = scaledRow(row.index);
        const quint16* lower = scaledRow(row.index + 1);
        // The weights carry the shadow's strength: alpha = coverage × strength in one step.
        const quint32 upperWeight
            = (row.index >= 0 && row.index < m.height ? row.nearWeight : 0) * m.strength;
        const quint32 lowerWeight
            = (row.index + 1 >= 0 && row.index + 1 < m.height ? row.farWeight : 0) * m.strength;
        QRgb* line = s.shadow.data() + size_t(j) * width;
        int done = -1;
        for (const auto& [low, high] : merged) {
            // Device columns whose two mask columns can touch the run.
            const int first
                = std::max({ done + 1, 0, int(std::floor(m.origin.x() + (low - 1) * m.step)) - area.left() });
            const int last
                = std::min(width - 1, int(std::ceil(m.origin.x() + (high + 2) * m.step)) - area.left());
            for (int i = first; i <= last; ++i) {
                const quint32 alpha = (upper[i] * upperWeight + lower[i] * lowerWeight + 32768) >> 16;
                line[i] = alpha << 24;
            }
            if (last >= first) {
                auto& span = written[size_t(j)];
                span = span.second < span.first
                    ? std::pair(first, last)
                    : std::pair(std::min(span.first, first), std::max(span.second, last));
                for (int t = first / tile; t <= last / tile; ++t)
                    used[size_t(j / tile) * tilesAcross + t] = 1;
            }
            done = std::max(done, last);
        }
    }

    const QImage image(reinterpret_cast<const uchar*>(s.shadow.data()), width, height, width * 4,
        QImage::Format_ARGB32_Premultiplied);
    const double ratio = DevicePixels::ratio(target);
    target.save();
    target.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (size_t t = 0; t < used.size(); ++t) {
        if (!used[t])
            continue;
        const QRect piece
            = QRect(int(t % tilesAcross) * tile, int(t / tilesAcross) * tile, tile, tile) & image.rect();
        target.drawImage(area.topLeft() + piece.topLeft(), image, piece);
    }
    target.restore();
    for (int j = 0; j < height; ++j) {
        const auto [first, last] = written[size_t(j)];
        if (last >= first)
            std::fill(s.shadow.begin() + qsizetype(j) * width + first,
                s.shadow.begin() + qsizetype(j) * width + last + 1, 0);
    }
}

QSize devicePixelSize(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->size();
    const double ratio = DevicePixels::ratio(painter);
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
    const QTransform toDevice = DevicePixels::transform(target);
    const double sigma = std::max(0.0, style.blur / 2);
    // A blur hides detail finer than its deviation: the mask is made that coarse.
    const int step = std::clamp(int(sigma), 1, 8);
    const double maskSigma = sigma / step;
    const int maskMargin = maskSigma > 0 ? extent(maskSigma) : 0;
    const int margin = maskMargin * step;
    const int shift = int(std::ceil(std::abs(style.offsetY)));

    // The mask's grid is laid on the content before the device's whole-pixel offset is added: a
    // band of a render is the image shifted by its top row, and a bound a hair below a whole
    // pixel, shifted in floating point, can round onto that pixel and move the grid by one.
    const QPoint offset(int(std::round(toDevice.dx())), int(std::round(toDevice.dy())));
    const QTransform local = toDevice * QTransform::fromTranslate(-offset.x(), -offset.y());
    const auto deviceRect = [&](const QRectF& r) {
        return local.mapRect(r).toAlignedRect().adjusted(-1, -1, 1, 1).translated(offset);
    };

    // Content beyond the visible area (device, then clip) still casts a shadow into it.
    QRect visible(QPoint(0, 0), devicePixelSize(target));
    if (target.hasClipping())
        visible &= toDevice.mapRect(target.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Content is cut well beyond the blur's reach: shapes crossing the mask's edge rasterise a
    // little differently there, and a render cut into bands must shade every band as one.
    const int cut = 4 * margin + shift + 8 * step;
    const QRect reach = visible.adjusted(-cut, -cut, cut, cut);
    const QRect full = deviceRect(bounds);
    QRect area = full & reach;
    if (area.isEmpty())
        return;
    // The coarse mask keeps its grid on the content however the view cuts the area: cut at another
    // phase, it would sample the content differently, and a shot drawn away from the device's
    // origin (the canvas) would get other shadows than the export.
    area.setLeft(full.left() + (area.left() - full.left()) / step * step);
    area.setTop(full.top() + (area.top() - full.top()) / step * step);

    if (style.alpha > 0) {
        Scratch& s = scratch();
        const int mw = (area.width() + step - 1) / step + 2 * maskMargin;
        const int mh = (area.height() + step - 1) / step + 2 * maskMargin;
        const QPoint origin = area.topLeft() - QPoint(margin, margin);
        // Qt paints premultiplied 32-bit pixels many times faster than 8-bit alpha.
        s.mask.assign(size_t(mw) * mh, 0);
        QImage mask(
            reinterpret_cast<uchar*>(s.mask.data()), mw, mh, mw * 4, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&mask);
            p.setRenderHints(target.renderHints());
            // Coverage, not pixel centres: a coarse mask would otherwise shift edges by a step.
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setTransform(toDevice * QTransform::fromTranslate(-origin.x(), -origin.y())
                * QTransform::fromScale(1.0 / step, 1.0 / step));
            paint(p);
        }
        s.values.resize(size_t(mw) * mh);
        std::transform(
            s.mask.begin(), s.mask.end(), s.values.begin(), [](QRgb p) { return quint16(qAlpha(p)); });
        if (maskSigma > 0) {
            for (int r : boxRadii(maskSigma)) {
                if (r == 0)
                    continue;
                blurRows(s.values, mw, mh, r);
                blurColumns(s.values, mw, mh, r);
            }
        }
        const MaskShadow shadow { s.values.data(), mw, mh, step,
            QPointF(origin.x(), origin.y() + style.offsetY),
            quint32(std::lround(std::clamp(style.alpha, 0.0, 1.0) * 256)) };
        const QRect shadowArea
            = QRectF(shadow.origin, QSizeF(double(mw) * step, double(mh) * step)).toAlignedRect();
        if (const QRect drawn = shadowArea & visible; !drawn.isEmpty())
            composite(target, shadow, drawn);
    }
    target.save();
    paint(target);
    target.restore();
}
