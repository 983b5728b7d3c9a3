#include "tests/KivPlus/support/PlusFixtures.h"

#include <QColorSpace>

namespace PlusFixtures {

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    image.fill(color);
    return image;
}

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
