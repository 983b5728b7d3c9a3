// Work that came back from a crash survives a second one: the running program restores a draft,
// is killed outright two seconds later, and the next start still finds the work, once.
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorDrafts.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace DraftRestoreX11TestLocal {

// A 4K shot with the kind of notes people leave on it.
EditorDocumentPtr annotatedShot()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 keeps each pixel as one 32-bit QRgb, so a row can be filled through a
        // pointer; setPixel would need about 8.3 million calls here.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7) % 256, (y / 5) % 256, (x ^ y) % 256);
    }
    Annotation note(AnnotationKind::text);
    note.rect = QRectF(200, 200, 900, 120);
    note.text = QStringLiteral("Sửa lỗi này trước thứ Hai");
    Annotation arrow(AnnotationKind::arrow);
    arrow.points = { QPointF(1200, 900), QPointF(1600, 1300) };
    return EditorDocument::create(std::make_shared<Shot>(image, 2.0), { note, arrow });
}

// Joins kind and text into one string per annotation, in list order, so comparing two lists
// catches a lost, added, reordered or retyped note. Positions are not compared.
QStringList textsOf(const QList<Annotation>& annotations)
{
    QStringList texts;
    for (const Annotation& a : annotations)
        texts << rawValue(a.kind) + QLatin1Char(':') + a.text;
    return texts;
}

} // namespace DraftRestoreX11TestLocal

TEST(DraftRestoreX11Test, AKillTwoSecondsAfterARestoreLeavesTheDraft)
{
    using namespace DraftRestoreX11TestLocal;
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    // XDG_DATA_HOME must be set: an unset variable reads as an empty string and the path would
    // become /Vantle at the root.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle");
    const QString drafts = data + QStringLiteral("/Drafts");
    // mkpath creates the parent as well, so both folders exist before their modes are narrowed to
    // the owner.
    ASSERT_TRUE(QDir().mkpath(drafts));
    ::chmod(QFile::encodeName(data).constData(), 0700);
    ::chmod(QFile::encodeName(drafts).constData(), 0700);
    const EditorDocumentPtr work = annotatedShot();
    const QString draft
        = drafts + QLatin1Char('/') + UuidText::text(QUuid::createUuid()) + QStringLiteral(".vantle");
    // A result that tests true means failure here. The draft has to be on disk before the program
    // starts and looks for it.
    ASSERT_FALSE(EditorDocument::writePackage(
        work->makeSaveSnapshot(), draft, EditorDocument::FilePermissions::ownerOnly));

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({}));
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Return"))) << "no restore prompt";
    ASSERT_TRUE(VantleTest::onlyEditorWindow()) << "Restore opened no editor";
    // The condition never holds, so this is a plain pause. SIGKILL cannot be caught, so no
    // shutdown code gets to save anything afterwards.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(2000));
    ::kill(static_cast<pid_t>(vantle.process().processId()), SIGKILL);
    ASSERT_TRUE(vantle.process().waitForFinished(5000));

    EditorDrafts next([&] { return std::optional(data); });
    const QStringList pending = next.pendingDrafts();
    // Checks the count and then the content, not the path, so the work may sit under another file
    // name than the one written above.
    ASSERT_EQ(pending.size(), 1) << "the restored work is gone, or offered twice";
    auto read = EditorDocument::readPackage(pending.first());
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
    const EditorDocumentPtr restored = std::get<EditorDocumentPtr>(read);
    EXPECT_EQ(textsOf(restored->annotations()), textsOf(work->annotations()));
    EXPECT_EQ(restored->base().size(), QSize(3840, 2160));
}
