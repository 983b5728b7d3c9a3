// The documents a quit saves are written while the program lets go: they reopen as they were in
// the editor, and until each is whole its draft holds the same work, so a kill meanwhile (or a
// write that fails) leaves work the next launch offers back.
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorHooks.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace QuitPackageWritesGuiTestLocal {

// A 4K shot whose neighbouring pixels differ, so a pixel lost or moved in the round trip shows.
QImage patternImage()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 5 + x / 3) % 256, (x ^ y) % 256);
    }
    return image;
}

// 200 annotations of every kind people draw, texts in both languages among them.
EditorDocumentPtr annotatedDocument(unsigned seed)
{
    auto shot = std::make_shared<Shot>(patternImage(), 2.0);
    std::mt19937 random(seed);
    const AnnotationKind kinds[] = { AnnotationKind::arrow, AnnotationKind::rect, AnnotationKind::ellipse,
        AnnotationKind::line, AnnotationKind::counter, AnnotationKind::highlighter, AnnotationKind::pen,
        AnnotationKind::text };
    QList<Annotation> annotations;
    for (int i = 0; i < 200; ++i)
        annotations.append(EditorFixtures::randomAnnotation(random, kinds[i % 8], QSizeF(1920, 1080)));
    return EditorDocument::create(shot, annotations);
}

QJsonArray jsonOf(const QList<Annotation>& annotations)
{
    QJsonArray list;
    for (const Annotation& a : annotations)
        list.append(a.toJson());
    return list;
}

// The package at `path` holds exactly what `expected` holds.
void expectSameWork(const QString& path, const EditorDocument& expected)
{
    auto read = EditorDocument::readPackage(path);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read)) << path.toStdString();
    const EditorDocumentPtr reread = std::get<EditorDocumentPtr>(read);
    EXPECT_EQ(jsonOf(reread->annotations()), jsonOf(expected.annotations()));
    EXPECT_EQ(reread->base().convertToFormat(QImage::Format_RGB32),
        expected.base().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(reread->shot()->scale, expected.shot()->scale);
    const QHash<QUuid, QImage> images = reread->makeSaveSnapshot().images;
    const QHash<QUuid, QImage> expectedImages = expected.makeSaveSnapshot().images;
    ASSERT_EQ(images.keys().size(), expectedImages.keys().size());
    for (auto it = expectedImages.cbegin(); it != expectedImages.cend(); ++it)
        EXPECT_EQ(images.value(it.key()).convertToFormat(QImage::Format_ARGB32),
            it.value().convertToFormat(QImage::Format_ARGB32));
}

class QuitPackageWritesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QStringList toasts;

    void SetUp() override
    {
        Kiv& hub = Kiv::shared();
        hub.toast = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
        hub.recordHistory = [](const ShotPtr&) {};
        EditorHooks::shared() = EditorHooks {};
        EditorWindowController::runPrompt = [](QMessageBox&) { return EditorPromptAnswer::save; };
        AppSettings::shared().setCloseAfterExport(false);
    }

    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
        Kiv::shared().recordHistory = {};
    }

    // A saved package of `document` in a folder of its own, open in an editor and edited since.
    EditorWindowController* openEdited(const QString& name, const EditorDocumentPtr& document)
    {
        EXPECT_TRUE(QDir(folder.path()).mkpath(name));
        const QString path = folder.filePath(name + QStringLiteral("/doc.vantle"));
        EXPECT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), path));
        EditorWindowController::openFile(path);
        EditorWindowController* editor = nullptr;
        TestSupport::waitUntil(
            [&] {
                for (EditorWindowController* e : EditorWindowController::openEditors()) {
                    if (e->editorDocument()->documentURL() == QFileInfo(path).absoluteFilePath())
                        editor = e;
                }
                return editor != nullptr || !toasts.isEmpty();
            },
            std::chrono::milliseconds(20000));
        if (!editor)
            return nullptr;
        Annotation note(AnnotationKind::text);
        note.rect = QRectF(100, 100, 600, 80);
        note.text = QStringLiteral("Sửa sau khi lưu — edited after the save");
        editor->editorDocument()->add(note);
        editor->editorDocument()->deleteAnnotations({ editor->editorDocument()->annotations().at(3).id });
        QImage pasted = patternImage().copy(500, 300, 640, 360);
        EXPECT_FALSE(editor->editorDocument()->pasteImage(pasted).isNull());
        return editor;
    }
};

} // namespace QuitPackageWritesGuiTestLocal

using QuitPackageWritesGuiTestLocal::QuitPackageWritesTest;

TEST_F(QuitPackageWritesTest, PackagesSavedAtQuitReopenExactlyAndTheirDraftsStayUntilThen)
{
    using namespace QuitPackageWritesGuiTestLocal;
    EditorWindowController* first = openEdited(QStringLiteral("one"), annotatedDocument(1));
    EditorWindowController* second = openEdited(QStringLiteral("two"), annotatedDocument(2));
    ASSERT_TRUE(first && second) << toasts.join(QLatin1Char('\n')).toStdString();
    // What the editors hold at the answer; the windows may go before the writes end.
    struct Expected {
        QString package;
        QString draft;
        EditorDocumentPtr work;
    };
    QList<Expected> expected;
    for (EditorWindowController* editor : { first, second }) {
        const EditorDocumentPtr doc = editor->editorDocument();
        expected.append({ *doc->documentURL(), *EditorDrafts::shared().draftURL(editor),
            EditorDocument::create(doc->shot(), doc->annotations(), doc->makeSaveSnapshot().images) });
    }

    ASSERT_TRUE(EditorWindowController::confirmQuit());
    EXPECT_FALSE(first->editorDocument()->isDirty());
    // The state a kill during the wait leaves: every edited document's work in its draft.
    EditorDrafts::shared().flush();
    for (const Expected& row : std::as_const(expected)) {
        SCOPED_TRACE(row.package.toStdString());
        expectSameWork(row.draft, *row.work);
    }

    EditorWindowController::finishQuitWrites();
    for (const Expected& row : std::as_const(expected)) {
        SCOPED_TRACE(row.package.toStdString());
        expectSameWork(row.package, *row.work);
        EXPECT_FALSE(QFileInfo::exists(row.draft)) << "the work is in its package now";
    }
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(QuitPackageWritesTest, APackageThatCannotBeWrittenAtQuitKeepsItsDraft)
{
    using namespace QuitPackageWritesGuiTestLocal;
    EditorWindowController* written = openEdited(QStringLiteral("kept"), annotatedDocument(3));
    EditorWindowController* lost = openEdited(QStringLiteral("gone"), annotatedDocument(4));
    ASSERT_TRUE(written && lost);
    const QString writtenDraft = *EditorDrafts::shared().draftURL(written);
    const QString failedDraft = *EditorDrafts::shared().draftURL(lost);
    const EditorDocumentPtr doc = lost->editorDocument();
    const EditorDocumentPtr work
        = EditorDocument::create(doc->shot(), doc->annotations(), doc->makeSaveSnapshot().images);
    // The package's folder is gone and a file stands in its place: nothing can be written there.
    ASSERT_TRUE(QDir(folder.filePath(QStringLiteral("gone"))).removeRecursively());
    QFile blocker(folder.filePath(QStringLiteral("gone")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(EditorWindowController::confirmQuit());
    EditorWindowController::finishQuitWrites();
    EXPECT_FALSE(QFileInfo::exists(writtenDraft));
    ASSERT_TRUE(QFileInfo::exists(failedDraft)) << "the next launch offers this work back";
    expectSameWork(failedDraft, *work);
    EXPECT_EQ(EditorDrafts::shared().pendingDrafts(), QStringList { failedDraft });
    ASSERT_TRUE(QDir(QFileInfo(failedDraft).absolutePath()).removeRecursively());
}
