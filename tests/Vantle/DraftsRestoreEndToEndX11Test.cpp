// The crash-restore prompt in the running program, answered with real keys: an edited editor is
// killed, the next launch asks, and both Return and Escape bring the editor back with its
// annotations (once, Return pressed "Keep in History" and the drafts were flattened for good).
// Work that came back from a crash survives a second one: a kill two seconds after the restore
// still leaves the work, offered once.
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorDrafts.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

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

// A 4K shot with the kind of notes people leave on it.
EditorDocumentPtr annotatedShot()
{
    Annotation note(AnnotationKind::text);
    note.rect = QRectF(200, 200, 900, 120);
    note.text = QStringLiteral("Sửa lỗi này trước thứ Hai");
    Annotation arrow(AnnotationKind::arrow);
    arrow.points = { QPointF(1200, 900), QPointF(1600, 1300) };
    return EditorDocument::create(
        std::make_shared<Shot>(patternImage(QSize(3840, 2160)), 2.0), { note, arrow });
}

QStringList textsOf(const QList<Annotation>& annotations)
{
    QStringList texts;
    for (const Annotation& a : annotations)
        texts << rawValue(a.kind) + QLatin1Char(':') + a.text;
    return texts;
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

TEST(DraftsRestoreTwiceX11Test, AKillTwoSecondsAfterARestoreLeavesTheDraft)
{
    using namespace DraftsRestoreEndToEndX11TestLocal;
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    AppSettings::shared().setShowHome(false);
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle");
    ASSERT_TRUE(QDir().mkpath(draftsFolder()));
    ::chmod(QFile::encodeName(data).constData(), 0700);
    ::chmod(QFile::encodeName(draftsFolder()).constData(), 0700);
    for (const QString& left : drafts())
        ASSERT_TRUE(QDir(draftsFolder() + QLatin1Char('/') + left).removeRecursively());
    const EditorDocumentPtr work = annotatedShot();
    const QString draft
        = draftsFolder() + QLatin1Char('/') + UuidText::text(QUuid::createUuid()) + QStringLiteral(".vantle");
    ASSERT_FALSE(EditorDocument::writePackage(
        work->makeSaveSnapshot(), draft, EditorDocument::FilePermissions::ownerOnly));

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({}));
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Return"))) << "no restore prompt";
    ASSERT_TRUE(VantleTest::onlyEditorWindow()) << "Restore opened no editor";
    // Less than the autosave's 10 s: the restored window has not come to its own pass yet.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(2000));
    ::kill(static_cast<pid_t>(vantle.process().processId()), SIGKILL);
    ASSERT_TRUE(vantle.process().waitForFinished(5000));

    EditorDrafts next([&] { return std::optional(data); });
    const QStringList pending = next.pendingDrafts();
    ASSERT_EQ(pending.size(), 1) << "the restored work is gone, or offered twice";
    auto read = EditorDocument::readPackage(pending.first());
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
    const EditorDocumentPtr restored = std::get<EditorDocumentPtr>(read);
    EXPECT_EQ(textsOf(restored->annotations()), textsOf(work->annotations()));
    EXPECT_EQ(restored->base().size(), QSize(3840, 2160));
    ASSERT_TRUE(QDir(draftsFolder()).removeRecursively());
}
