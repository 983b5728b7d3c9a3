/*
 * Supplies images, colour measurements, private settings and image comparison to tests. The
 * contrast functions build on each other: the area search asks for the ratio of each pixel and
 * keeps the largest. The image comparison returns a gtest result that carries its own message.
 */
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace PlusFixtures {

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    image.fill(color);
    return image;
}

double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor color) {
        // Undoes the sRGB transfer curve, because the luminance weights apply to linear light.
        const auto channel
            = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter: white and black give (1
    // + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double strongestContrast(const QImage& image, const QRect& area, QColor background)
{
    double best = 1;
    // An area outside the image leaves an empty rectangle, so the loops do not run and the result
    // stays 1.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    }
    return best;
}

// Members are built in declaration order, folder first, and destroyed in reverse, so the settings
// go before the store they were given.
PrivateSettings::PrivateSettings()
    : defaults(std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("defaults.json"))))
    , settings(std::make_unique<AppSettings>(*defaults))
{ }

::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "×" << actual.height()
                                             << ", expected " << expected.width() << "×" << expected.height();
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is #" << std::hex
                                                     << a.pixel(x, y) << ", expected #" << e.pixel(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace PlusFixtures
