// Beautify in the running program on a real X server, as a user reaches it: a PNG opened in the
// editor, Ctrl+B and Ctrl+S held like keys are held; the saved file has the beautified canvas's
// size with the shot's own pixels in its middle.
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BeautifyEndToEndX11TestLocal {

// Holds the combination for about 150 ms, as a person presses it.
void hold(quint64 window, const QString& combination)
{
    // With --sync the call returns once the window is active, so the keys do not go to another
    // one. The condition in the next wait never holds, which makes it a plain pause of 200 ms.
    VantleTest::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // Press, sleep and release go in one xdotool call, so starting another process does not
    // stretch the hold.
    VantleTest::xdotool({ QStringLiteral("keydown"), QStringLiteral("--clearmodifiers"), combination,
        QStringLiteral("sleep"), QStringLiteral("0.15"), QStringLiteral("keyup"), combination });
}

// The colours change with both x and y, so a shifted or scaled copy does not match. Pixel (10, 4)
// is (70, 30, 40), its right neighbour (77, 31, 44).
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5 + x) % 256, (x * y) % 256));
    return image;
}

} // namespace BeautifyEndToEndX11TestLocal

TEST(BeautifyEndToEndX11Test, OpenAPngCtrlBCtrlSSavesTheBeautifiedCanvas)
{
    using namespace BeautifyEndToEndX11TestLocal;
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    QTemporaryDir files, saves;
    // Set before the program starts, so that Ctrl+S writes into an empty folder of its own without
    // asking for a name.
    AppSettings::shared().setSaveFolderPath(saves.path());
    AppSettings::shared().setAskNameOnSave(false);
    AppSettings::shared().setCloseAfterExport(false);
    // With no stored beautify settings the program starts from the defaults, which the expected
    // layout below is computed from.
    UserDefaults::standard().remove(QStringLiteral("KivPlus.beautify"));
    const QImage shot = pattern(QSize(420, 260));
    const QString png = files.filePath(QStringLiteral("board.png"));
    ASSERT_TRUE(shot.save(png));

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({ VantleTest::loadLink(png) }));
    const std::optional<VantleTest::ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor);
    hold(editor->id, QStringLiteral("ctrl+b"));
    // Another fixed pause, giving the program time to apply beautify before the save.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    hold(editor->id, QStringLiteral("ctrl+s"));
    QString saved;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const QStringList found = QDir(saves.path()).entryList({ QStringLiteral("*.png") }, QDir::Files);
            if (found.isEmpty())
                return false;
            saved = saves.filePath(found.front());
            // The file can be listed before it is fully written, so the wait goes on until it
            // loads as an image.
            return !QImage(saved).isNull();
        },
        std::chrono::milliseconds(15000)));
    const BeautifyRenderer::Layout layout
        = BeautifyRenderer::layout(BeautifySettings::defaults(), shot.width(), shot.height(), 1);
    const QImage written(saved);
    EXPECT_EQ(written.size(), QSize(layout.canvasWidth, layout.canvasHeight));
    // Leaves out a rim of 20 pixels on each side, so 380 by 220 of the shot's 420 by 260 are
    // compared.
    const QRect middle(layout.imageX + 20, layout.imageY + 20, shot.width() - 40, shot.height() - 40);
    // The shot's own pixels, unscaled, in the middle.
    const QImage inside = written.convertToFormat(QImage::Format_RGB32);
    // Every seventh pixel both ways is enough: 55 columns by 32 rows, 1760 samples.
    for (int y = middle.top(); y <= middle.bottom(); y += 7) {
        for (int x = middle.left(); x <= middle.right(); x += 7) {
            // Subtracting the image's offset turns a canvas position into one in the shot. Colour
            // names make a mismatch readable.
            ASSERT_EQ(QColor(inside.pixel(x, y)).name().toStdString(),
                QColor(shot.pixel(x - layout.imageX, y - layout.imageY)).name().toStdString())
                << x << ", " << y;
        }
    }
    // Images of different formats never compare equal, hence the conversion to the format of shot.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), shot) << "the opened file is left as it was";
    vantle.stop();
}
