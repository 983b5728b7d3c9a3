#include "KivEditor/CanvasView/DisplayCopy.h"

#include "Platform/MainQueue.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <vector>

namespace DisplayCopyLocal {

// Where each of `count` output pixels begins in `length` input pixels (and where the last ends):
// the spans are whole pixels, at least one each.
std::vector<int> spanStarts(int length, int count)
{
    std::vector<int> starts(size_t(count) + 1);
    for (int i = 0; i <= count; ++i)
        starts[size_t(i)] = int(qint64(i) * length / count);
    for (int i = 1; i <= count; ++i)
        starts[size_t(i)] = std::max(starts[size_t(i)], std::min(starts[size_t(i - 1)] + 1, length));
    return starts;
}

// Each output pixel the mean of the input pixels its span covers (premultiplied, so that
// see-through pixels weigh nothing in the colour).
void averageSpans(const QImage& in, QImage& out)
{
    const std::vector<int> xs = spanStarts(in.width(), out.width());
    const std::vector<int> ys = spanStarts(in.height(), out.height());
    std::vector<quint32> sums(size_t(out.width()) * 4);
    for (int Y = 0; Y < out.height(); ++Y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = ys[size_t(Y)], bottom = std::max(ys[size_t(Y) + 1], top + 1);
        for (int y = top; y < bottom; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            quint32* sum = sums.data();
            for (int X = 0; X < out.width(); ++X, sum += 4) {
                for (int x = xs[size_t(X)]; x < xs[size_t(X) + 1]; ++x) {
                    const QRgb p = line[x];
                    sum[0] += qAlpha(p);
                    sum[1] += qRed(p);
                    sum[2] += qGreen(p);
                    sum[3] += qBlue(p);
                }
            }
        }
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(Y));
        const quint32* sum = sums.data();
        for (int X = 0; X < out.width(); ++X, sum += 4) {
            const quint32 n = quint32(xs[size_t(X) + 1] - xs[size_t(X)]) * quint32(bottom - top);
            const auto mean = [n](quint32 total) { return int((total + n / 2) / n); };
            line[X] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
}

} // namespace DisplayCopyLocal

DisplayCopy::DisplayCopy()
    : self(std::make_shared<DisplayCopy*>(this))
{ }

DisplayCopy::~DisplayCopy()
{
    *self = nullptr;
}

bool DisplayCopy::Key::operator==(const Key& other) const
{
    // The scale comes from the same zoom arithmetic at every paint; the margin only absorbs
    // rounding in the last bits.
    return image == other.image && deviceRatio == other.deviceRatio
        && std::abs(scale - other.scale) <= 1e-9 * std::max(1.0, scale);
}

bool DisplayCopy::isLarge(const QImage& image)
{
    constexpr qint64 largeImage = 16'000'000;
    return !image.isNull() && qint64(image.width()) * image.height() >= largeImage;
}

bool DisplayCopy::worthCopying(const QImage& image, double scale)
{
    // Below some 16 megapixels (a 4K screenshot included) a resampled paint is quick enough, and
    // the copy would only add a frame of another quality. Near full size the copy saves little.
    return isLarge(image) && scale > 0 && scale < 0.9;
}

QImage DisplayCopy::make(const QImage& image, double scale, double deviceRatio)
{
    const QSize size(std::max(1, int(std::lround(image.width() * scale))),
        std::max(1, int(std::lround(image.height() * scale))));
    // Averaged here rather than by QImage::scaled, which cuts the work into tasks on Qt's global
    // pool: there they queued ahead of the raster engine's tasks of the very paint being sped up.
    const bool opaque = image.format() == QImage::Format_RGB32;
    const QImage in = opaque || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage copy(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull() || in.isNull())
        return {};
    DisplayCopyLocal::averageSpans(in, copy);
    copy.setColorSpace(image.colorSpace());
    // Set here, while the copy is nobody else's: on a shared image it would copy the pixels.
    copy.setDevicePixelRatio(deviceRatio);
    return copy;
}

const QImage* DisplayCopy::copyFor(const QImage& image, double scale, double deviceRatio)
{
    const Key key { image.cacheKey(), scale, deviceRatio };
    if (ready && ready->first == key)
        return &ready->second;
    // The paint a finished copy calls for asks again for the newest image and scale.
    if (!making)
        makeOnWorker(image, key);
    return nullptr;
}

void DisplayCopy::makeOnWorker(const QImage& image, Key key)
{
    making = true;
    const auto done = [key, owner = self](QImage copy) {
        DisplayCopy* copies = *owner;
        if (!copies)
            return;
        copies->making = false;
        // The image it was made from is released with the previous copy.
        if (!copy.isNull())
            copies->ready = std::pair { key, copy };
        if (copies->onReady)
            copies->onReady();
    };
    // Begun once the paint that asked is over: the worker would take a core from its raster tasks.
    MainQueue::async([image, key, done] {
        GlobalQueue::async([image, key, done] {
            QImage copy = make(image, key.scale, key.deviceRatio);
            MainQueue::async([done, copy = std::move(copy)] { done(copy); });
        });
    });
}
