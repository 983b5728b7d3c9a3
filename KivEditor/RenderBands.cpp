#include "RenderBands.h"

#include "Platform/ParallelFor.h"

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

int RenderBands::count(const QSize& size)
{
    if (size.isEmpty() || qint64(size.width()) * size.height() < minimumPixels)
        return 1;
    return (size.height() + rows - 1) / rows;
}

QRect RenderBands::band(const QSize& size, int count, int index)
{
    const qint64 height = size.height();
    const int top = int(height * index / count);
    const int bottom = int(height * (index + 1) / count);
    return QRect(0, top, size.width(), bottom - top);
}

bool RenderBands::paint(QImage& canvas, int count, const std::function<void(QPainter&, const QRect&)>& paint)
{
    const auto prepare = [](QPainter& painter) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    };
    count = std::clamp(count, 1, std::max(1, canvas.height()));
    if (count == 1) {
        QPainter painter(&canvas);
        if (!painter.isActive())
            return false;
        prepare(painter);
        paint(painter, canvas.rect());
        return true;
    }
    // Detached once here: the bands then write into this bitmap's memory, never into copies.
    uchar* const bits = canvas.bits();
    if (!bits)
        return false;
    const qsizetype stride = canvas.bytesPerLine();
    const double ratio = canvas.devicePixelRatio();
    std::atomic<bool> failed { false };
    const auto one = [&](int index) {
        const QRect rows = band(canvas.size(), count, index);
        if (rows.isEmpty())
            return;
        // A bitmap of the band's rows alone: Qt rasterises a shape only within its device, so a
        // band pays for its own rows of a long stroke, not for all of them.
        QImage piece(bits + rows.top() * stride, rows.width(), rows.height(), stride, canvas.format());
        piece.setColorSpace(canvas.colorSpace());
        piece.setDevicePixelRatio(ratio);
        QPainter painter(&piece);
        if (!painter.isActive()) {
            failed = true;
            return;
        }
        prepare(painter);
        painter.translate(0, -rows.top() / ratio);
        paint(painter, rows);
    };
    // Qt spreads the spans of a large fill over the global pool unless it already runs there; on
    // the pool's own threads each band is painted by one thread, without that hand-off per fill.
    // One core stays free for the GUI thread, which goes on while an export renders.
    QThreadPool* pool = QThreadPool::globalInstance();
    const bool inPool = pool->contains(QThread::currentThread());
    ParallelFor::run(*pool, count, one, inPool, std::max(1, QThread::idealThreadCount() - (inPool ? 2 : 1)));
    return !failed;
}
