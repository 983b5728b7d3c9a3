// The crash-restore prompt in the running program, answered with real keys: an edited editor is
// killed, the next launch asks, and both Return and Escape bring the editor back with its
// annotations (once, Return pressed "Keep in History" and the drafts were flattened for good).
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace DraftsRestoreEndToEndX11TestLocal {

// Neighbouring pixels all differ, so any drawing on it shows.
QImage patternImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5 + x) % 256, (y * 11) % 256));
    }
    return image;
}

QString draftsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vantle/Drafts");
}

QStringList drafts()
{
    return QDir(draftsFolder()).entryList({ QStringLiteral("*.vantle") }, QDir::Dirs | QDir::NoDotAndDotDot);
}

// How many pixels of the copy differ from the plain image.
qsizetype changedPixels(const QImage& copy, const QImage& plain)
{
    const QImage a = copy.convertToFormat(QImage::Format_RGB32);
    const QImage b = plain.convertToFormat(QImage::Format_RGB32);
    qsizetype changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

} // namespace DraftsRestoreEndToEndX11TestLocal

class DraftsRestoreEndToEndX11Test : public ::testing::TestWithParam<const char*> { };

TEST_P(DraftsRestoreEndToEndX11Test, KeyBringsTheEditedEditorBackWithItsAnnotations)
{
    using namespace DraftsRestoreEndToEndX11TestLocal;
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    // Home would stand in the way of the prompt and look like an editor.
    AppSettings::shared().setShowHome(false);
    AppSettings::shared().setCloseAfterExport(false);
    QGuiApplication::clipboard()->clear();

    QTemporaryDir files;
    const QImage plain = patternImage(QSize(640, 400));
    const QString picture = files.filePath(QStringLiteral("board.png"));
    ASSERT_TRUE(plain.save(picture));

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({ VantleTest::loadLink(picture) }));
    std::optional<VantleTest::ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor);
    VantleTest::keysTo(editor->id, QStringLiteral("r"));
    const QPoint centre = editor->frame.center();
    VantleTest::dragPointer(centre - QPoint(80, 50), centre, centre + QPoint(80, 50));
    // The autosave writes the draft at its next pass (every 10 s).
    ASSERT_TRUE(TestSupport::waitUntil([] { return drafts().size() == 1; }, std::chrono::seconds(25)));
    vantle.process().kill();
    ASSERT_TRUE(vantle.process().waitForFinished(5000));

    ASSERT_TRUE(vantle.start({}));
    ASSERT_TRUE(VantleTest::answerPrompt(QString::fromLatin1(GetParam())));
    editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor) << "the editor comes back";
    VantleTest::keysTo(editor->id, QStringLiteral("ctrl+c"));
    const std::optional<QImage> copied = VantleTest::clipboardImage(std::chrono::seconds(15));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), plain.size());
    EXPECT_GT(changedPixels(*copied, plain), 400) << "the rectangle is still an annotation on the shot";
    EXPECT_LT(changedPixels(*copied, plain), plain.width() * plain.height() / 4)
        << "the rest of the shot is as it was";
    vantle.stop();
}

INSTANTIATE_TEST_SUITE_P(Keys, DraftsRestoreEndToEndX11Test, ::testing::Values("Return", "Escape"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
