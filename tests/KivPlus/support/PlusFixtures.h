#pragma once

#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Helpers of the extra tools' tests.
namespace PlusFixtures {

// An opaque sRGB image of one colour (premultiplied ARGB).
QImage solid(int width, int height, QColor color);

// Settings over a store file of the test's own, so that nothing leaks between tests or into the
// shared settings.
struct PrivateSettings {
    PrivateSettings();
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
};

// The WCAG contrast ratio of two colours (1 … 21), for "can a person read it" checks.
double contrast(QColor a, QColor b);

// The strongest contrast of any pixel of `area` in `image` against `background`: a text or an
// outline drawn there is as readable as its most solid pixel.
double strongestContrast(const QImage& image, const QRect& area, QColor background);

// Whether two images hold the same pixels (compared as premultiplied ARGB), and if not, where
// the first difference is.
::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected);

} // namespace PlusFixtures
