/*
 * Draws repeatable benchmark pictures, one pixel by pixel from sine waves and seeded noise, the
 * other from filled rectangles.
 */
#include "BenchImages.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace BenchImages {

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    // Waves are laid out as on a 1080-high picture: at height 2160, x = 346 gives u = 173.
    const double scale = 1080.0 / height;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x * scale;
            const double v = y * scale;
            const double sky = 0.5 + 0.5 * std::sin(u / 173.0 + std::cos(v / 97.0));
            const double hill = 0.5 + 0.5 * std::cos(v / 61.0 - std::sin(u / 143.0) * 2.0);
            // One draw from 0 to 12, shifted to -6 to 6 and shared by the three channels.
            const int grain = int(random.bounded(13)) - 6;
            row[x] = qRgb(std::clamp(int(40 + 180 * sky) + grain, 0, 255),
                std::clamp(int(60 + 150 * hill * sky) + grain, 0, 255),
                std::clamp(int(90 + 140 * (1 - hill)) + grain, 0, 255));
        }
    }
    return image;
}

QImage uiLike(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    // Bar lengths vary with y: at width 3840, y = 40 gives 1920 + 280 = 2200.
    for (int y = 40; y < height; y += 28)
        painter.fillRect(QRect(40, y, width / 2 + (y * 7) % (width / 3), 12), QColor(40, 44, 52));
    painter.fillRect(QRect(width - 300, 60, 240, 160), QColor(255, 107, 61));
    return image;
}

} // namespace BenchImages
