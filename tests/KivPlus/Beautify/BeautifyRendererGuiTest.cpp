// The beautify render at the pixel: the shot lands at the layout's place with its own pixels, the
// background fills the rest, and corners, shadow and pictures appear only where they belong.
#include "HostileFiles.h"
#include "KivPlus/Beautify/BeautifyPictures.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BeautifyRendererGuiTestLocal {

using PlusFixtures::solid;

// Builds settings whose expected pixels can be worked out by hand: one flat colour, square
// corners, no shadow. The colour is left at the value a new BeautifySettings starts with, which
// the tests below expect to be 0x14, 0x21, 0x3D.
BeautifySettings flatColour(double padding, BeautifySettings::Ratio ratio = BeautifySettings::Ratio::free)
{
    BeautifySettings settings;
    settings.background = BeautifySettings::Background::color;
    settings.paddingPt = padding;
    settings.corner = 0;
    settings.shadow = 0;
    settings.ratio = ratio;
    return settings;
}

// Unwraps the render's optional result. A failed render is recorded as a test failure but still
// returns a null image, so the calling test runs on. Whether the shot has transparency is passed
// in by the caller, not worked out here from the image, so a shot with clear pixels needs hasAlpha
// set to true.
QImage render(const QImage& shot, const BeautifySettings& settings, double scale = 1, bool hasAlpha = false)
{
    const auto result = BeautifyRenderer::render(shot, hasAlpha, settings, scale);
    EXPECT_TRUE(result);
    return result ? result->image : QImage();
}

// A picture written straight into beautify's folder, as a picked picture would be.
QString pictureInFolder(const QString& name, QColor color)
{
    const std::optional<QString> folder = BeautifyPictures::folder();
    EXPECT_TRUE(folder);
    const QString path = *folder + QLatin1Char('/') + name;
    // QImage::save picks the format from the file name's suffix, so the name handed in has to end
    // in one that Qt can write, such as ".png".
    EXPECT_TRUE(solid(40, 30, color).save(path));
    return path;
}

} // namespace BeautifyRendererGuiTestLocal

TEST(BeautifyRendererGuiTest, ColourBackgroundWithoutCornersOrShadowIsExactlyTheExpectedImage)
{
    using namespace BeautifyRendererGuiTestLocal;
    struct Row {
        const char* name;
        BeautifySettings::Ratio ratio;
        QSize canvas;
        QPoint shot;
    };
    // With a padding of 10 on each side, a 100 × 50 shot needs 100 + 20 by 50 + 20, so 120 × 70.
    // The square ratio grows the height to 120 and centres the shot in it: (120 − 50) / 2 = 35.
    const Row rows[] = {
        { "free", BeautifySettings::Ratio::free, { 120, 70 }, { 10, 10 } },
        { "square", BeautifySettings::Ratio::square, { 120, 120 }, { 10, 35 } },
    };
    const QImage shot = solid(100, 50, Qt::red);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = BeautifyRenderer::render(shot, false, flatColour(10, row.ratio), 1);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->offset, QPointF(row.shot));
        QImage expected = solid(row.canvas.width(), row.canvas.height(), QColor(0x14, 0x21, 0x3D));
        // The painter is a temporary that ends with this statement, so painting on the expected
        // image is finished before the comparison reads it.
        QPainter(&expected).fillRect(QRect(row.shot, shot.size()), Qt::red);
        EXPECT_TRUE(PlusFixtures::samePixels(result->image, expected));
    }
}

TEST(BeautifyRendererGuiTest, GradientIndexOutsideTheTableTakesTheNearestEnd)
{
    using namespace BeautifyRendererGuiTestLocal;
    const QImage shot = solid(60, 40, Qt::white);
    BeautifySettings settings;
    settings.shadow = 0;
    // The lambda changes the one shared settings object, but each call sets the index again, so
    // the order of the calls below does not matter.
    const auto withGradient = [&](int index) {
        settings.gradient = index;
        return render(shot, settings);
    };
    // Index 9 has to look like 7, the table's last entry, and −1 like 0. An index out of range is
    // therefore drawn, not refused.
    EXPECT_TRUE(PlusFixtures::samePixels(withGradient(9), withGradient(7)));
    EXPECT_TRUE(PlusFixtures::samePixels(withGradient(-1), withGradient(0)));
    // The first colour sits at the top-left corner, the last at the bottom-right.
    const QImage zero = withGradient(0);
    // Comparing rgb() reduces both colours to 8 bits a channel. QColor's own equality would also
    // compare the finer 16-bit parts, which a pixel read from an image cannot keep.
    EXPECT_EQ(zero.pixelColor(0, 0).rgb(), GradientPreset::all().at(0).colors.front().rgb());
    EXPECT_EQ(zero.pixelColor(zero.width() - 1, zero.height() - 1).rgb(),
        GradientPreset::all().at(0).colors.back().rgb());
}

TEST(BeautifyRendererGuiTest, CornersAndShadowFrameAnOpaqueShotOnly)
{
    using namespace BeautifyRendererGuiTestLocal;
    const QColor shotColour(40, 200, 90);
    const QImage shot = solid(100, 60, shotColour);
    // Padding 20 puts the 100 × 60 shot at x 20 to 119 and y 20 to 79 on a 140 × 100 canvas. That
    // makes (70, 50) its centre, and (70, 84) a point in the margin just under its lower edge.
    BeautifySettings rounded = flatColour(20);
    rounded.corner = 12;
    rounded.shadow = 3;
    const QImage opaque = render(shot, rounded);
    const QColor ground(0x14, 0x21, 0x3D);
    // Shot at (20, 20): its corner pixel shows what lies under the rounding, its centre the shot.
    EXPECT_NE(opaque.pixelColor(20, 20), shotColour);
    EXPECT_EQ(opaque.pixelColor(70, 50), shotColour);
    // Below the shot the strong shadow darkens the ground.
    const QColor under = opaque.pixelColor(70, 84);
    // The ground's channels add up to 20 + 33 + 61 = 114. Comparing sums asks for a darker pixel
    // without fixing the shadow's exact strength or blur.
    EXPECT_LT(under.red() + under.green() + under.blue(), ground.red() + ground.green() + ground.blue());

    // A shot with transparency gets background and padding but keeps its square corners and
    // casts no shadow.
    QImage clear = shot;
    // Writing to the copy detaches it, so the opaque shot keeps its pixels. The clear pixel (50,
    // 30) lands at (70, 50) on the canvas once the padding of 20 is added.
    clear.setPixelColor(50, 30, Qt::transparent);
    // The settings still ask for corner 12 and shadow 3, so the differences from the opaque render
    // come from the transparency alone.
    const QImage withAlpha = render(clear, rounded, 1, true);
    EXPECT_EQ(withAlpha.pixelColor(20, 20), shotColour);
    EXPECT_EQ(withAlpha.pixelColor(70, 84), ground);
    EXPECT_EQ(withAlpha.pixelColor(70, 50), ground) << "the ground shows through the shot's clear pixel";
}

TEST(BeautifyRendererGuiTest, NoBackgroundLeavesATransparentMargin)
{
    using namespace BeautifyRendererGuiTestLocal;
    BeautifySettings settings = flatColour(8);
    settings.background = BeautifySettings::Background::none;
    // At 2 pixels per point a padding of 8 is 16 pixels a side: 30 + 32 = 62 wide and 20 + 32 = 52
    // high. The shot covers x 16 to 45 and y 16 to 35, so (5, 5) and (60, 50) lie in the margin
    // and (31, 26) inside the shot.
    const QImage image = render(solid(30, 20, Qt::blue), settings, 2);
    ASSERT_EQ(image.size(), QSize(62, 52));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(60, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(31, 26), QColor(Qt::blue));
}

TEST(BeautifyRendererGuiTest, APictureIsDrawnOnlyFromBeautifysOwnFolder)
{
    using namespace BeautifyRendererGuiTestLocal;
    const QImage shot = solid(20, 20, Qt::white);
    BeautifySettings gradient = flatColour(10);
    gradient.background = BeautifySettings::Background::gradient;
    gradient.gradient = 0;
    // This render is the reference for each refused picture below. It uses the same shot and
    // padding, so the two images can be compared pixel by pixel.
    const QImage fallback = render(shot, gradient);

    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("secret.png"));
    // The refused files are real, readable pictures in magenta. Drawing one by mistake would
    // differ from the gradient, and their refusal cannot be put down to a file that fails to load.
    ASSERT_TRUE(solid(40, 30, Qt::magenta).save(outside));
    const QString inside = pictureInFolder(QStringLiteral("background-sea.png"), Qt::cyan);
    // This path begins with the folder's own path yet names a file in its parent, so comparing the
    // start of the text would not be enough to keep it out.
    const QString besideFolder = *BeautifyPictures::folder() + QStringLiteral("/../beside.png");
    ASSERT_TRUE(solid(40, 30, Qt::magenta).save(besideFolder));
    struct Row {
        const char* name;
        std::optional<QString> path;
        bool picture;
    };
    const Row rows[] = {
        { "a picture of the folder", inside, true },
        { "no path", std::nullopt, false },
        { "a file outside the folder", outside, false },
        { "a path that climbs out of the folder", besideFolder, false },
        { "a picture that is gone", *BeautifyPictures::folder() + QStringLiteral("/background-gone.png"),
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeautifySettings settings = gradient;
        settings.background = BeautifySettings::Background::image;
        settings.imagePath = row.path;
        // The padding of 10 leaves (2, 2) in the margin, where the background shows. The picture
        // is one solid colour, so the check holds however it is scaled or cut to the canvas.
        const QImage image = render(shot, settings);
        if (row.picture)
            EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::cyan));
        else
            EXPECT_TRUE(PlusFixtures::samePixels(image, fallback)) << "gradient preset 0 stands in";
    }
}

TEST(BeautifyRendererGuiTest, PickedPicturesNeverReplaceOneAnOlderDocumentNames)
{
    QTemporaryDir source;
    const QString file = source.filePath(QStringLiteral("sea.png"));
    ASSERT_TRUE(PlusFixtures::solid(10, 10, Qt::cyan).save(file));
    const std::optional<QString> first = BeautifyPictures::importPicture(file);
    // The same source path now holds other content. The second import must get a path of its own,
    // or a document that stored the first path would change its background.
    ASSERT_TRUE(PlusFixtures::solid(10, 10, Qt::yellow).save(file));
    const std::optional<QString> second = BeautifyPictures::importPicture(file);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The first copy is read after the second import, which shows that its content was left alone
    // and not just that the two names differ.
    EXPECT_EQ(BeautifyPictures::load(*first)->pixelColor(0, 0), QColor(Qt::cyan));
    EXPECT_EQ(BeautifyPictures::load(*second)->pixelColor(0, 0), QColor(Qt::yellow));

    // The name ends in ".png" but the content is text, so the refusal has to come from reading the
    // content, not from the suffix.
    const QString notAPicture = source.filePath(QStringLiteral("notes.png"));
    QFile text(notAPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words");
    // Closing writes the buffered text to disk. Without it the import could meet an empty file and
    // refuse it for another reason.
    text.close();
    EXPECT_FALSE(BeautifyPictures::importPicture(notAPicture));
    // Any path may be picked: none of these is imported, and none holds the picking for long.
    for (const HostileFile& hostile : HostileFiles::make(source.path())) {
        SCOPED_TRACE(hostile.kind.toStdString());
        EXPECT_FALSE(BeautifyPictures::importPicture(hostile.path));
    }
}
