// One editor window from opening to closing and quitting: what each road in and out delivers, and
// that no close or quit loses work.
#include "KivEditor//EditorWindow/EditorWindowController.h"

#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/ExportSizePreset.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"
#include "Platform/SerialQueue.h"
#include "Platform/ThreadPolicy.h"
#include "Platform/UserDefaults.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPageSize>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace EditorWindowControllerGuiTestLocal {

// One call of the toast callback as the tests see it. A missing subtitle is stored as an empty
// string, so a test that expects a reason has to check that the subtitle is not empty.
struct Toast {
    QString title;
    QString subtitle;
    KivMood mood;
};

// Makes a filled box with no shadow, so a pixel well inside it has exactly the given colour in a
// render. For example, box({ 5, 5, 10, 10 }) reaches from 5 to 15 on both axes, and the tests read
// its colour at (10, 10). The new id keeps two boxes with the same rectangle apart.
Annotation box(QRectF rect, QColor color = Qt::red)
{
    Annotation annotation(AnnotationKind::rect);
    annotation.id = QUuid::createUuid();
    annotation.rect = rect;
    annotation.color = RGBA(color);
    annotation.fill = 1;
    annotation.shadow = false;
    return annotation;
}

// Runs each test against the real controller, with the program-wide callbacks replaced by
// recorders that write into this object's lists. The hub, hooks, prompt and settings are shared by
// the whole process, so SetUp puts them into a known state and TearDown takes out the callbacks
// that point back here. The test framework builds a new object for each test, so the lists start
// empty.
class EditorWindowControllerTest : public ::testing::Test {
protected:
    // Goes away with this object, which is after TearDown has closed the editors that may still
    // use files in it.
    QTemporaryDir folder;
    // Holds what closing windows hand to the history and also what is copied, because the copy
    // callback below adds to both lists. A count here therefore includes copies.
    QList<ShotPtr> recorded;
    QList<ShotPtr> copied;
    QList<Toast> toasts;
    QStringList prompts;
    // Read when the prompt comes up, not when it is installed, so a test can change it between two
    // closes or quits.
    EditorPromptAnswer answer = EditorPromptAnswer::cancel;

    // The callbacks must be in place before an editor is opened, since opening, exporting and
    // closing all report through them.
    void SetUp() override
    {
        Kiv& hub = Kiv::shared();
        hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
            toasts.append({ title, subtitle.value_or(QString()), mood });
        };
        hub.recordHistory = [this](const ShotPtr& shot) { recorded << shot; };
        // A copy counts as a history record too. That lets a test show that a window closed after
        // its copy adds no second one: recorded must stay at one.
        hub.copy = [this](const ShotPtr& shot) {
            copied << shot;
            recorded << shot;
        };
        hub.onEditorOpened = {};
        // Takes out hooks that an earlier test installed. Several of them refer to that test's
        // local variables, which no longer exist.
        EditorHooks::shared() = EditorHooks {};
        // The message box is never shown: its text is noted and the answer comes back at once, so
        // a close or quit that asks does not stop the test run.
        EditorWindowController::runPrompt = [this](QMessageBox& box) {
            prompts << box.text();
            return answer;
        };
        // Tests that expect the window to go after an export, or to stay because the export
        // failed, depend on this. The one test that copies many times from one window turns it
        // off.
        AppSettings::shared().setCloseAfterExport(true);
    }

    void TearDown() override
    {
        // Editors are closed while the callbacks still work, because closing a capture can record
        // it. The callbacks are emptied only afterwards, since they hold a pointer to this object,
        // which is about to be destroyed.
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
        Kiv::shared().recordHistory = {};
        Kiv::shared().copy = {};
    }

    // Waits for the export queue and the main-queue completions after it.
    static void settle()
    {
        // One round lets the export queue finish and then runs the completions it sent to the main
        // queue. A completion may queue more work, which needs another round, so the pair is
        // repeated. Longer chains, timers and fades are not covered; tests that depend on those
        // use waitUntil.
        for (int round = 0; round < 3; ++round) {
            EditorWindowController::exportQueue().flush();
            TestSupport::drainMainQueue();
        }
    }

    // Opens a package (read on a worker) and waits for its window, or the toast that says why
    // there is none.
    EditorWindowController* openPackage(const QString& path)
    {
        // Only a toast added after this point ends the wait, so messages left from earlier in the
        // test cannot be taken for this package's failure.
        const qsizetype toastsBefore = toasts.size();
        // Compares normalized paths, so an editor is found even if its document's path is spelled
        // differently from the one asked for. Editors without a document path, such as fresh
        // captures, are passed over.
        const auto editorOf = [&]() -> EditorWindowController* {
            for (EditorWindowController* editor : EditorWindowController::openEditors()) {
                const auto url = editor->editorDocument()->documentURL();
                if (url
                    && EditorWindowController::normalizedPath(*url)
                        == EditorWindowController::normalizedPath(path))
                    return editor;
            }
            return nullptr;
        };
        // The package must not be open already: openFile would then return its editor at once and
        // this check would fail. Tests for that case call openFile directly.
        EXPECT_FALSE(EditorWindowController::openFile(path)) << "a package opens later, never at once";
        // Either outcome ends the wait. Its result is not checked here; if neither comes in time,
        // the caller gets null and has to judge that itself.
        TestSupport::waitUntil([&] { return toasts.size() > toastsBefore || editorOf() != nullptr; });
        TestSupport::drainMainQueue();
        return editorOf();
    }

    // With no annotations, a test that adds one box can later read the package back and expect
    // exactly one annotation, which proves that its own edit was written.
    QString writePackage(const QString& name, int annotations = 1)
    {
        EditorDocumentPtr document = EditorFixtures::makeDocument(120, 80, 2);
        // Each box starts 5 further right than the one before (10, 15, 20 and so on), so no two
        // are in the same place.
        for (int i = 0; i < annotations; ++i)
            document->add(EditorWindowControllerGuiTestLocal::box(QRectF(10 + i * 5, 10, 20, 20)));
        const QString path = folder.filePath(name);
        // The call returns an error if it fails, so an empty result means that the package was
        // written.
        EXPECT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), path));
        return path;
    }
};

} // namespace EditorWindowControllerGuiTestLocal

using EditorWindowControllerGuiTestLocal::EditorWindowControllerTest;

// The decision rests on three things: whether the model tick has moved past the delivered tick,
// whether the shot has a file, and whether the document is a package. Each row sets up one
// combination on a new editor and asks for the job directly, without closing a window.
TEST_F(EditorWindowControllerTest, HistoryJobRecordsOnlyWhatNeverLeftTheEditor)
{
    struct Row {
        const char* name;
        std::function<void(EditorWindowController&)> prepare;
        // none: nothing recorded; true: under the shot's own id; false: under a new id.
        std::optional<bool> ownID;
    };
    const Row rows[] = {
        { "fresh capture", [](EditorWindowController&) {}, true },
        { "copied", [](EditorWindowController& e) { e.setDeliveredTick(e.modelTick()); }, std::nullopt },
        { "copied, then edited",
            [](EditorWindowController& e) {
                // Marks the present state as delivered. The box added next moves the model tick
                // on, so the copy no longer covers the document and the shot must be recorded
                // again, under the same id.
                e.setDeliveredTick(e.modelTick());
                e.editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 1, 1, 5, 5 }));
            },
            true },
        { "saved, unedited",
            [](EditorWindowController& e) {
                e.editorDocument()->shot()->fileURL = QStringLiteral("/pics/a.png");
            },
            std::nullopt },
        { "saved, then edited",
            [](EditorWindowController& e) {
                // The path only marks the shot as having a file; the test does not read it. After
                // the edit the shot differs from that file, so the edited picture is recorded as a
                // separate shot with a new id.
                e.editorDocument()->shot()->fileURL = QStringLiteral("/pics/a.png");
                e.editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 1, 1, 5, 5 }));
            },
            false },
        { "a clean package",
            [](EditorWindowController& e) {
                e.editorDocument()->setDocumentURL(QStringLiteral("/d/a.vantle"));
            },
            std::nullopt },
        { "an edited package",
            [](EditorWindowController& e) {
                // Edited packages give no history job either. Their changes are protected by the
                // question asked on close or quit, which is tested further down.
                e.editorDocument()->setDocumentURL(QStringLiteral("/d/a.vantle"));
                e.editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 1, 1, 5, 5 }));
            },
            std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorWindowController editor(EditorDocument::create(EditorFixtures::makeShot(40, 30)));
        row.prepare(editor);
        const auto job = editor.makeHistoryJob();
        // Both sides must agree on whether there is a job before the id is compared. A mismatch
        // ends the test here, so the row's optional is only read below when it holds a value.
        ASSERT_EQ(job.has_value(), row.ownID.has_value());
        if (job) {
            EXPECT_EQ(job->id == editor.editorDocument()->shot()->id, *row.ownID);
        }
    }
}

// The filter paints one corner green, and the recorded picture must show both that green and the
// red box. This proves that the history gets the filtered render with its annotations and not the
// bare capture.
TEST_F(EditorWindowControllerTest, ClosingAFreshCaptureRecordsItOnceThroughTheFilter)
{
    QList<QUuid> filterShots;
    EditorHooks::shared().exportFilter
        = [&](const QImage& image, ExportPurpose purpose, const ShotPtr& base) {
              EXPECT_EQ(purpose, ExportPurpose::save);
              filterShots << base->id;
              // The filter gets the image as const, so it marks a copy and returns that. The pixel
              // (0, 0) lies outside the box, which starts at 5, so green there can only come from
              // the filter.
              QImage marked = image.copy();
              marked.setPixelColor(0, 0, Qt::green);
              return marked;
          };
    const ShotPtr shot = EditorFixtures::makeShot(40, 30);
    EditorWindowController* editor = EditorWindowController::openShot(shot);
    editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 5, 5, 10, 10 }));
    // The editor leaves the list of open editors at once, but the render for the history may still
    // be running. Nothing may be expected in recorded until finishClosingJobs has waited for it.
    editor->window()->close();
    EXPECT_TRUE(EditorWindowController::openEditors().isEmpty());
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first()->id, shot->id);
    EXPECT_FALSE(recorded.first()->fileURL);
    EXPECT_EQ(recorded.first()->image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(recorded.first()->image.pixelColor(10, 10), QColor(Qt::red)) << "annotations are rendered";
    ASSERT_EQ(filterShots.size(), 1);
    EXPECT_NE(filterShots.first(), shot->id) << "the filter gets a shot of its own";
    // Closing the window also takes its shot off the list of recent ones, so it can no longer be
    // offered as the previous shot.
    EXPECT_TRUE(EditorWindowController::recentShots().isEmpty());
}

TEST_F(EditorWindowControllerTest, CopyCropsToTheRegionKeepsTheIdAndClosesWithoutASecondRecord)
{
    const ShotPtr shot = EditorFixtures::makeShot(300, 200);
    EditorWindowController* editor = EditorWindowController::openShot(shot);
    QPointer<EditorWindow> window = editor->window();
    // The region has fractional edges and the crop grows outwards to whole pixels. Across, 10.3 to
    // 110.7 becomes 10 to 111, which is 101 pixels; down, 5.5 to 56.1 becomes 5 to 57, which is
    // 52. Rounding the width and height alone would give 100 × 51 and cut off partly covered edge
    // pixels.
    editor->model().setRegion(QRectF(10.3, 5.5, 100.4, 50.6));
    editor->copyImage(true, true, false);
    settle();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first()->id, shot->id);
    EXPECT_EQ(copied.first()->image.size(), QSize(101, 52));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.first().title, QStringLiteral("Copied to clipboard"));
    // The window may go some time after the copy is done, so settle alone is not enough and the
    // test waits for the list to empty.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return EditorWindowController::openEditors().isEmpty(); }));
    // If the close made a history job of its own, it would be finished and delivered by these two
    // calls, and the count below would be two.
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EXPECT_EQ(recorded.size(), 1) << "the copy was the only record";
    bool rendersAsBatch = false;
    // The block runs on the export queue itself, so it reads the policy of the thread that renders
    // and not that of the test.
    EditorWindowController::exportQueue().sync([&] { rendersAsBatch = ThreadPolicy::isBatch(); });
    EXPECT_TRUE(rendersAsBatch) << "a render handed over by the GUI thread must not take its core";
}

// A render that cannot be made (no memory for the full-size bitmap; here the export filter hands
// back nothing) must not go out as the plain shot: that would show what a pixelate or a box hid.
TEST_F(EditorWindowControllerTest, ARenderThatCannotBeMadeIsReportedOnEveryRoadAndTheShotIsKept)
{
    // A null image is how the filter makes a render fail. It stays installed for the whole test,
    // so the close at the end meets the same failure.
    EditorHooks::shared().exportFilter
        = [](const QImage&, ExportPurpose, const ShotPtr&) { return QImage(); };
    // Each callback only notes that it was reached and never reports back. The list must stay
    // empty, because a road that cannot render has to stop before it hands anything over.
    QStringList delivered;
    Kiv& hub = Kiv::shared();
    hub.pin = [&](const QImage&, double) { delivered << QStringLiteral("pin"); };
    hub.saveAsync = [&](const ShotPtr&, std::function<void(std::optional<QString>)>) {
        delivered << QStringLiteral("save");
    };
    hub.upload
        = [&](const QString&, std::function<void(UploadResult)>) { delivered << QStringLiteral("upload"); };
    hub.shareLink = [&](const ShotPtr&) { delivered << QStringLiteral("share"); };
    const ShotPtr shot = EditorFixtures::makeShot(80, 60);
    EditorWindowController* editor = EditorWindowController::openShot(shot);
    editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 5, 5, 10, 10 }));
    const QString saveAsFile = folder.filePath(QStringLiteral("unrendered.png"));
    const QString pdfFile = folder.filePath(QStringLiteral("unrendered.pdf"));

    struct Row {
        const char* road;
        std::function<void()> go;
    };
    const Row rows[] = {
        { "copy", [&] { editor->copyImage(true, true, false); } },
        { "save", [&] { editor->save(); } },
        { "save as", [&] { editor->finishSaveAs(saveAsFile, 0, 0); } },
        { "pin", [&] { editor->pinToScreen(); } },
        { "upload", [&] { editor->uploadAndCopyLink(); } },
        { "share link", [&] { editor->copyShareLink(); } },
        { "drag", [&] { EXPECT_FALSE(editor->dragFileURL(ExportPurpose::drag)); } },
        { "print", [&] { EXPECT_FALSE(editor->printTo(pdfFile, QPageSize(QPageSize::A4))); } },
    };
    // All roads use the same editor and document. That works only because a failed export leaves
    // the window open, even though closing after an export is turned on.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.road);
        // Cleared for each road, so the count of one below means that this road reported its
        // failure exactly once.
        toasts.clear();
        row.go();
        settle();
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first().title, QStringLiteral("Could not make the image"));
        EXPECT_EQ(toasts.first().mood, KivMood::error);
        EXPECT_EQ(EditorWindowController::openEditors().size(), 1) << "the window stays";
        // The delivered tick must not catch up with the model tick. If it did, closing would take
        // the shot for delivered and record nothing, and the capture would be lost.
        EXPECT_NE(editor->deliveredTick(), editor->modelTick()) << "nothing was delivered";
    }
    EXPECT_TRUE(delivered.isEmpty()) << delivered.join(u' ').toStdString();
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_FALSE(QFile::exists(saveAsFile));

    // Closing still keeps the shot in the history, as it stands without the annotations.
    editor->window()->close();
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first()->id, shot->id);
    EXPECT_EQ(recorded.first()->image.size(), QSize(80, 60));
    // TearDown does not clear these four. They refer to local variables of this test, so they have
    // to be emptied before it returns.
    hub.pin = {};
    hub.saveAsync = {};
    hub.upload = {};
    hub.shareLink = {};
}

TEST_F(EditorWindowControllerTest, CopyInFlightWhenTheWindowClosesStillCompletes)
{
    const ShotPtr shot = EditorFixtures::makeShot(64, 64);
    EditorWindowController* editor = EditorWindowController::openShot(shot);
    editor->copyImage(false, false, false);
    // Closes with no turn of the event loop after the copy was started, so the completion has not
    // run yet. The copy must therefore carry all it needs without relying on the window.
    editor->window()->close();
    settle();
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    ASSERT_EQ(copied.size(), 1) << "the image still reaches the clipboard";
    // The close did not count the copy as delivered yet, so it kept the shot too, under the same id.
    for (const ShotPtr& record : recorded)
        EXPECT_EQ(record->id, shot->id);
}

TEST_F(EditorWindowControllerTest, OpenFileFindsTheSameFileByAnyPathAndReportsWhatItCannotRead)
{
    QImage image = EditorFixtures::solidImage(50, 40);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("shot.png"))));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    // The link is a second name for the same file, and the path through "sub/.." is a third. Both
    // must lead to the editor that is already open, or the same picture could be edited in two
    // windows.
    QFile::link(folder.filePath(QStringLiteral("shot.png")), folder.filePath(QStringLiteral("link.png")));
    EditorWindowController* first
        = EditorWindowHarness::openImageFile(folder.filePath(QStringLiteral("shot.png")));
    ASSERT_TRUE(first);
    EXPECT_EQ(EditorWindowController::openFile(folder.filePath(QStringLiteral("link.png"))), first);
    EXPECT_EQ(EditorWindowController::openFile(folder.filePath(QStringLiteral("sub/../shot.png"))), first);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1);

    const QString package = writePackage(QStringLiteral("Upper.VANTLE"));
    EditorWindowController* document = openPackage(package);
    ASSERT_TRUE(document) << "an extension in capitals is still a package";
    EXPECT_EQ(document->editorDocument()->annotations().size(), 1);
    EXPECT_EQ(EditorWindowController::openFile(package), document) << "twice → one window";
    // Asked for twice while it is read, a package still opens once.
    const QString another = writePackage(QStringLiteral("another.vantle"));
    // This starts the first read, and openPackage asks again before the event loop has run, so
    // both requests meet while the package is not open yet. The second must join the first and not
    // start a window of its own.
    EditorWindowController::openFile(another);
    EditorWindowController* again = openPackage(another);
    ASSERT_TRUE(again);
    EXPECT_EQ(again, EditorWindowController::openEditors().last());
    // The three are the image, the package in capitals and this one. A fourth would mean that the
    // double request opened two windows.
    EXPECT_EQ(EditorWindowController::openEditors().size(), 3);
    again->closeWindow();
    ASSERT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().size() == 2; }));

    TestSupport::writeFile(folder.filePath(QStringLiteral("notes.png")), "just text");
    // A package is a folder, so each broken one is made by writing a good one and then damaging a
    // single part. The failure can then come only from that part.
    const QString noJSON = writePackage(QStringLiteral("broken.vantle"));
    QFile::remove(noJSON + QStringLiteral("/document.json"));
    const QString noImage = writePackage(QStringLiteral("noimage.vantle"));
    QFile::remove(noImage + QStringLiteral("/base.png"));
    const QString otherFormat = writePackage(QStringLiteral("other.vantle"));
    QByteArray manifest = TestSupport::readFile(otherFormat + QStringLiteral("/document.json"));
    // Makes sure that the replacement below has something to replace. Without this, a change in
    // how the manifest is written would leave the package intact and the row would test nothing.
    ASSERT_TRUE(manifest.contains("\"vantle\""));
    manifest.replace("\"vantle\"", "\"sketch\"");
    TestSupport::writeFile(otherFormat + QStringLiteral("/document.json"), manifest);
    // A PNG header that claims 100,000 × 100,000 pixels.
    QByteArray huge = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000186A0000186A00806000000");
    TestSupport::writeFile(folder.filePath(QStringLiteral("huge.png")), huge + QByteArray(16, '\0'));
    struct Row {
        const char* name;
        QString file;
        QString title;
        QString subtitle;
    };
    const Row rows[] = {
        { "text named .png", folder.filePath(QStringLiteral("notes.png")),
            QStringLiteral("Could not open the image"),
            QStringLiteral("notes.png — The file holds no image that can be read.") },
        { "huge header", folder.filePath(QStringLiteral("huge.png")),
            QStringLiteral("Could not open the image"),
            QStringLiteral("huge.png — The file holds no image that can be read.") },
        // The reader's own words say why.
        { "no document.json", noJSON, QStringLiteral("Could not open the document"), QString() },
        { "another format", otherFormat, QStringLiteral("Could not open the document"), QString() },
        { "no base.png", noImage, QStringLiteral("Could not open the document"),
            QStringLiteral("The document's image is missing.") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        // Packages are folders and go through openPackage, which waits for a window or a toast.
        // Plain image files are opened directly, and the test waits for the toast itself, for up
        // to 30 seconds.
        if (QFileInfo(row.file).isDir()) {
            EXPECT_FALSE(openPackage(row.file));
        } else {
            EXPECT_FALSE(EditorWindowController::openFile(row.file));
            TestSupport::waitUntil([&] { return !toasts.isEmpty(); }, std::chrono::seconds(30));
        }
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first().title, row.title);
        // An empty subtitle in the row means that the exact words are not fixed here. The check
        // after this one still demands that some reason is given.
        if (!row.subtitle.isEmpty()) {
            EXPECT_EQ(toasts.first().subtitle, row.subtitle);
        }
        EXPECT_FALSE(toasts.first().subtitle.isEmpty());
        EXPECT_EQ(toasts.first().mood, KivMood::error);
    }
    // Only the first image and the package in capitals are still open, so none of the failed files
    // left a window behind.
    EXPECT_EQ(EditorWindowController::openEditors().size(), 2);
}

// A shot reopened from the history's private copy is a file named by its id: the window is titled
// like a new shot of its date, never with the id; a file of the user's keeps its own name.
TEST_F(EditorWindowControllerTest, AReopenedPrivateCopyIsNamedLikeAShotNotByItsId)
{
    // The same id is used in two spellings, because a private copy must be recognised whatever the
    // case of its letters. For the same reason the name is searched for the id without regard to
    // case.
    const QString id = UuidText::text(QUuid::createUuid());
    struct Row {
        const char* name;
        QString file;
        bool namedByFile;
    };
    const Row rows[] = {
        { "private copy", id + QStringLiteral(".png"), false },
        { "private copy in lower case", id.toLower() + QStringLiteral(".png"), false },
        { "the user's own file", QStringLiteral("Receipt.png"), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(row.file);
        ASSERT_TRUE(EditorFixtures::solidImage(50, 40).save(path));
        EditorWindowController* editor = EditorWindowHarness::openImageFile(path);
        ASSERT_TRUE(editor);
        // The suggested name and the window title are compared as well, so the id cannot turn up
        // in one of them while the other is right.
        const QString name = editor->model().suggestedName();
        if (row.namedByFile) {
            EXPECT_EQ(name, QFileInfo(row.file).completeBaseName());
        } else {
            EXPECT_FALSE(name.contains(id, Qt::CaseInsensitive)) << name.toStdString();
            EXPECT_TRUE(name.startsWith(QStringLiteral("Shot "))) << name.toStdString();
        }
        EXPECT_EQ(editor->window()->windowTitle(), name);
    }
}

// Two limits work together: a count of thirty, and a limit on bytes that still lets the newest two
// stay however large they are.
TEST_F(EditorWindowControllerTest, RecentShotsKeepThirtyAndAtMostTwoBeyondTheByteLimit)
{
    QList<ShotPtr> shots;
    // With 31 shots the oldest, at index 0, is dropped and the one at index 1 becomes the oldest
    // kept. The lookups below depend on this.
    for (int i = 0; i < 31; ++i) {
        shots << EditorFixtures::makeShot(4, 4);
        EditorWindowController::rememberShot(shots.last());
    }
    EXPECT_EQ(EditorWindowController::recentShots().size(), 30);
    EXPECT_FALSE(EditorWindowController::recentShots().contains(shots.first()));
    // The previous shot is the one remembered just before the given one, so index 5 gives index 4.
    // Index 1 has nothing before it any more and gives the newest, as does a shot that was never
    // remembered.
    EXPECT_EQ(EditorWindowController::recentShot(shots.at(5)), shots.at(4));
    EXPECT_EQ(EditorWindowController::recentShot(shots.at(1)), shots.last())
        << "the first gives the newest other";
    EXPECT_EQ(EditorWindowController::recentShot(EditorFixtures::makeShot(2, 2)), shots.last());
    // Empties the list, so the thirty small shots do not count in the byte test that follows.
    EditorWindowController::resetShared();
    // Three 6000 × 4000 shots, 96 MB each: only the newest two stay.
    QList<ShotPtr> large;
    for (int i = 0; i < 3; ++i) {
        // The pixels are never filled in, because only the size matters: 6000 × 4000 × 4 bytes is
        // 96 MB.
        large << std::make_shared<Shot>(QImage(6000, 4000, QImage::Format_ARGB32_Premultiplied), 1.0);
        EditorWindowController::rememberShot(large.last());
    }
    EXPECT_EQ(EditorWindowController::recentShots(), (QList<ShotPtr> { large.at(1), large.at(2) }));
}

TEST_F(EditorWindowControllerTest, EditedPackageAsksOnCloseCancelKeepsSaveWritesThenCloses)
{
    // Starts without annotations, so the single one read back at the end is the box added in the
    // editor.
    const QString package = writePackage(QStringLiteral("doc.vantle"), 0);
    EditorWindowController* editor = openPackage(package);
    ASSERT_TRUE(editor);
    editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 5, 5, 20, 20 }));
    answer = EditorPromptAnswer::cancel;
    // The prompt answers at once, so the refusal is complete when this call returns and the window
    // can be checked without waiting.
    editor->perform(EditorKeyCommand::close);
    EXPECT_EQ(prompts, QStringList { QStringLiteral("Save changes to this document?") });
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1) << "Cancel keeps the window";
    answer = EditorPromptAnswer::save;
    editor->perform(EditorKeyCommand::close);
    // With Save chosen, the window goes only later, so the test waits for it. The package is then
    // read from disk, because a closed window alone does not prove that the edit was written.
    ASSERT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().isEmpty(); }));
    auto reread = EditorDocument::readPackage(package);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
    EXPECT_EQ(std::get<EditorDocumentPtr>(reread)->annotations().size(), 1);
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EXPECT_TRUE(recorded.isEmpty()) << "packages are never put in the history on close";
}

// The unsaved capture is not counted in the question, which says 2 documents and not 3. It needs
// no answer from the user, since it is kept for the next launch in any case.
TEST_F(EditorWindowControllerTest, QuitAsksOnceForAllEditedPackagesAndRecordsEveryCapture)
{
    EditorWindowController* a = openPackage(writePackage(QStringLiteral("a.vantle"), 0));
    EditorWindowController* b = openPackage(writePackage(QStringLiteral("b.vantle"), 0));
    const ShotPtr capture = EditorFixtures::makeShot(30, 30);
    EditorWindowController::openShot(capture);
    a->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 1, 1, 9, 9 }));
    b->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 1, 1, 9, 9 }));
    answer = EditorPromptAnswer::cancel;
    EXPECT_FALSE(EditorWindowController::confirmQuit());
    EXPECT_EQ(prompts, QStringList { QStringLiteral("Save changes to 2 open documents before quitting?") });
    EXPECT_TRUE(recorded.isEmpty()) << "a cancelled quit records nothing";
    answer = EditorPromptAnswer::save;
    // Both documents count as unedited as soon as this returns, although their files may still be
    // being written. The packages must not be read before finishQuitWrites has waited for the
    // writes.
    EXPECT_TRUE(EditorWindowController::confirmQuit());
    EXPECT_FALSE(a->editorDocument()->isDirty());
    EXPECT_FALSE(b->editorDocument()->isDirty());
    // The packages are written on workers; the program waits for them before it ends.
    EditorWindowController::finishQuitWrites();
    for (const QString& name : { QStringLiteral("a.vantle"), QStringLiteral("b.vantle") }) {
        auto reread = EditorDocument::readPackage(folder.filePath(name));
        ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
        EXPECT_EQ(std::get<EditorDocumentPtr>(reread)->annotations().size(), 1);
    }
    EXPECT_TRUE(recorded.isEmpty()) << "the capture is filed by the next launch, not while the process ends";
    // Does what the next launch does with the captures a quit left behind. The capture must come
    // back under its own id.
    const QList<ShotPtr> filed = EditorWindowHarness::fileLeftCaptures();
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed.first()->id, capture->id);
}

// The render started by the close may still be running when the quit begins. confirmQuit has to
// wait for it and hand over the result itself, as no event loop will run afterwards to do so.
TEST_F(EditorWindowControllerTest, QuitWaitsForTheHistoryRenderOfAWindowClosedJustBefore)
{
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
    editor->window()->close();
    // No turn of the event loop between the close and the quit.
    EXPECT_TRUE(EditorWindowController::confirmQuit());
    EXPECT_EQ(recorded.size(), 1);
    // Runs any completion still waiting on the main queue. Since the quit has already handed the
    // shot over, such a completion must not record it again.
    TestSupport::drainMainQueue();
    EXPECT_EQ(recorded.size(), 1) << "handed over once";
}

TEST_F(EditorWindowControllerTest, QuitLeavesEveryOpenCaptureForTheNextLaunchWhichFilesEachOnce)
{
    QList<ShotPtr> shots;
    for (int i = 0; i < 4; ++i) {
        // The widths 200, 210, 220 and 230 tell the shots apart. The dates lie one to four minutes
        // back, so a shot filed with the time of filing instead of its capture date would be at
        // least a minute off.
        shots << std::make_shared<Shot>(EditorFixtures::solidImage(200 + 10 * i, 100), 1.0,
            QDateTime::currentDateTime().addSecs(-60 * (i + 1)), ShotContext {});
        EditorWindowController* editor = EditorWindowController::openShot(shots.last());
        // The blue box reaches from 10 to 30, so the pixel (20, 20) read below is inside it. Blue
        // there shows that the annotations survived the quit and were rendered when the shot was
        // filed.
        editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 10, 10, 20, 20 }, Qt::blue));
    }
    EXPECT_TRUE(EditorWindowController::confirmQuit());
    EditorWindowController::finishQuitWrites();
    EXPECT_TRUE(recorded.isEmpty()) << "nothing is rendered while the process ends";
    // A second quit (the program's end after the menu's) has nothing left to write.
    EXPECT_TRUE(EditorWindowController::confirmQuit());
    EditorWindowController::finishQuitWrites();
    const QList<ShotPtr> filed = EditorWindowHarness::fileLeftCaptures();
    ASSERT_EQ(filed.size(), shots.size());
    // The shots are looked up by id, so the order in which they are filed does not matter here.
    for (const ShotPtr& shot : std::as_const(shots)) {
        SCOPED_TRACE(shot->image.width());
        const auto found
            = std::find_if(filed.cbegin(), filed.cend(), [&](const ShotPtr& f) { return f->id == shot->id; });
        ASSERT_NE(found, filed.cend()) << "filed under the capture's own id";
        EXPECT_EQ((*found)->image.width(), shot->image.width());
        EXPECT_EQ((*found)->image.pixelColor(20, 20), QColor(Qt::blue)) << "the annotated render";
        EXPECT_EQ((*found)->date.toSecsSinceEpoch(), shot->date.toSecsSinceEpoch()) << "the capture's date";
        EXPECT_FALSE((*found)->fileURL);
    }
    EXPECT_TRUE(EditorWindowHarness::fileLeftCaptures().isEmpty()) << "each is filed once";
}

// All rows save from the same editor, so each one also shows that the save before it changed
// neither the pixels nor the scale of the document.
TEST_F(EditorWindowControllerTest, SaveAsWritesRealFilesAtTheChosenSize)
{
    // 2880 × 1800 at scale 2, with transparency.
    auto shot = std::make_shared<Shot>(EditorFixtures::solidImage(2880, 1800), 2.0,
        QDateTime::currentDateTime(), ShotContext {}, std::nullopt, std::nullopt, true);
    EditorWindowController* editor = EditorWindowController::openShot(shot);
    struct Row {
        const char* name;
        QString file;
        // Positions in the save dialog's lists. Format 0 is PNG and 1 is JPEG, used only as far as
        // the name's extension does not decide otherwise. Size 0 keeps the original, 1 is the one
        // for the web and 3 the one for email.
        int format;
        int size;
        QByteArray magic;
        QSize pixels;
        // The density keeps the printed size where it can. At scale 2, 2880 pixels are 1440 points
        // wide, which gives 144 dpi. Reduced to 1600 pixels it is 72 × 1600 / 1440 = 80. At 1000
        // pixels it would be 50, but the value does not go below 72.
        double dpi;
    };
    const Row rows[] = {
        { "PNG for the web", folder.filePath(QStringLiteral("web.png")), 0, 1, QByteArray("\x89PNG"),
            { 1600, 1000 }, 80 },
        { "PNG original", folder.filePath(QStringLiteral("full.png")), 0, 0, QByteArray("\x89PNG"),
            { 2880, 1800 }, 144 },
        // The name's extension wins over the list: a .jpg typed with PNG chosen is JPEG.
        { "a .jpg name with PNG chosen", folder.filePath(QStringLiteral("typed.jpg")), 0, 0,
            QByteArray("\xFF\xD8\xFF"), { 2880, 1800 }, 144 },
        // Transparency or not, a .jpg is JPEG (flattened onto white).
        { "JPEG by email", folder.filePath(QStringLiteral("mail.jpg")), 1, 3, QByteArray("\xFF\xD8\xFF"),
            { 1000, 625 }, 72 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        editor->finishSaveAs(row.file, row.format, row.size);
        settle();
        const QByteArray data = TestSupport::readFile(row.file);
        EXPECT_TRUE(data.startsWith(row.magic));
        const QImage read = QImageReader(row.file).read();
        EXPECT_EQ(read.size(), row.pixels);
        // Image files store whole dots per metre, and one inch is 0.0254 m. The value that comes
        // back is therefore slightly rounded, which the tolerance of 0.5 allows for.
        EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, row.dpi, 0.5);
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first().title, QStringLiteral("Saved"));
        EXPECT_EQ(toasts.first().subtitle, QFileInfo(row.file).fileName());
        // The shot follows the file saved last, and the window takes its title from it. A later
        // row replaces both.
        EXPECT_EQ(editor->editorDocument()->shot()->fileURL, row.file);
        EXPECT_EQ(editor->window()->windowTitle(), QFileInfo(row.file).completeBaseName());
        EXPECT_EQ(editor->deliveredTick(), editor->modelTick()) << "the retitle is no edit";
    }
    // The choice in the last row is the one remembered. All four saves were recorded, one for each
    // row.
    EXPECT_EQ(EditorWindowController::storedExportSizeIndex(), 3);
    EXPECT_EQ(recorded.size(), 4);

    // A .vantle name with PNG chosen is a package, never PNG bytes under a package's name.
    const QString package = folder.filePath(QStringLiteral("typed.vantle"));
    editor->finishSaveAs(package, 0, 0);
    // The document takes its new path only after the package has been written, so this is also the
    // sign that the folder can be read.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->editorDocument()->documentURL() == package; }));
    EXPECT_TRUE(QFileInfo(package).isDir());
    EXPECT_TRUE(std::holds_alternative<EditorDocumentPtr>(EditorDocument::readPackage(package)));
    // Two of the four files were made smaller, yet their history records must have the full size.
    // The reduction applies to the file alone.
    for (const ShotPtr& record : recorded)
        EXPECT_EQ(record->image.size(), QSize(2880, 1800)) << "the history keeps the full render";
}

TEST_F(EditorWindowControllerTest, SaveAsPackageReopensIdenticalAndAReadOnlyFolderSaysWhy)
{
    // Sets a known stored size, so it shows if the package save below, which passes size 1,
    // wrongly stores it.
    UserDefaults::standard().setInteger(ExportSizePresets::storedKey, 0);
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(80, 60, 2));
    editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 4, 4, 30, 20 }));
    editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 40, 10, 20, 20 }, Qt::blue));
    const QString package = folder.filePath(QStringLiteral("kept.vantle"));
    editor->finishSaveAs(package, 2, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->editorDocument()->documentURL() == package; }));
    EXPECT_EQ(EditorWindowController::storedExportSizeIndex(), 0) << "a package save keeps no size";
    auto reread = EditorDocument::readPackage(package);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
    // Compares whole annotations and not only their number, so everything that counts in their
    // comparison has to survive the writing and reading.
    EXPECT_EQ(std::get<EditorDocumentPtr>(reread)->annotations(), editor->editorDocument()->annotations());
    // Saving as a package adds nothing to the history, unlike saving as an image.
    EXPECT_TRUE(recorded.isEmpty());

    // A folder that cannot be written to (a file stands where the folder would be: permissions
    // do not stop the superuser).
    TestSupport::writeFile(folder.filePath(QStringLiteral("locked")), "not a folder");
    toasts.clear();
    editor->finishSaveAs(folder.filePath(QStringLiteral("locked/a.png")), 0, 0);
    settle();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().title, QStringLiteral("Could not save"));
    EXPECT_FALSE(toasts.first().subtitle.isEmpty());
    EXPECT_EQ(toasts.first().mood, KivMood::error);

    // The reason is said in the interface language, not in the system's English words.
    const AppLanguage before = Lang::shared().current();
    Lang::shared().setCurrent(AppLanguage::vi);
    toasts.clear();
    editor->finishSaveAs(folder.filePath(QStringLiteral("locked/b.png")), 0, 0);
    settle();
    // The language is put back only after settle, because the failure's words are chosen while the
    // queues run. It is put back before the assertions, so a failed one cannot leave later tests
    // in another language.
    Lang::shared().setCurrent(before);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().subtitle.toStdString(), "Một phần của đường dẫn không phải thư mục");
}

TEST_F(EditorWindowControllerTest, UploadSendsTheImageRenderedAfterTheCheckAndAFailureKeepsTheWindow)
{
    QList<QImage> sent;
    std::optional<UploadResult> answerWith = UploadResult::failure(UploadError::notConfigured());
    Kiv::shared().upload = [&](const QString& file, std::function<void(UploadResult)> done) {
        // The file is read while the callback runs and only its pixels are kept, so the test does
        // not depend on how long the file stays on disk.
        sent << QImageReader(file).read();
        done(*answerWith);
    };
    // The check covers the image's top-left corner before it says yes.
    EditorHooks::shared().beforeUpload = [](EditorWindowController& editor, const QImage&,
                                             std::function<void(bool)> decide) {
        editor.editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 0, 0, 10, 10 }, Qt::black));
        decide(true);
    };
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(60, 40));
    editor->perform(EditorKeyCommand::upload);
    settle();
    TestSupport::drainMainQueue();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().pixelColor(2, 2), QColor(Qt::black))
        << "what was covered during the check stays covered";
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().title, QStringLiteral("Upload failed"));
    // Closing after an export is turned on, so only the failure keeps the window open. The
    // delivered tick stays behind as well, so a later close still records the shot.
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1);
    EXPECT_NE(editor->deliveredTick(), editor->modelTick());

    // A decision to stop sends nothing, silently.
    EditorHooks::shared().beforeUpload
        = [](EditorWindowController&, const QImage&, std::function<void(bool)> decide) { decide(false); };
    toasts.clear();
    editor->perform(EditorKeyCommand::upload);
    settle();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(toasts.isEmpty());
    Kiv::shared().upload = {};
}

// The order matters to the user: someone should not have to decide about sensitive content for a
// link that cannot be made anyway.
TEST_F(EditorWindowControllerTest, AShareLinkThatCannotBeMadeIsSaidBeforeTheSensitiveCheck)
{
    int checks = 0;
    int shared = 0;
    bool ready = false;
    EditorHooks::shared().beforeUpload
        = [&](EditorWindowController&, const QImage&, std::function<void(bool)> decide) {
              ++checks;
              decide(true);
          };
    Kiv::shared().shareLink = [&](const ShotPtr&) { ++shared; };
    // The callback gives the reason itself when it says no, so the single toast below also shows
    // that the editor adds none of its own. The flag is read on each call, which lets the test
    // turn the feature on later.
    Kiv::shared().shareLinkReady = [&] {
        if (!ready)
            Kiv::shared().toast(QStringLiteral("Share links are not set up"), std::nullopt, KivMood::error);
        return ready;
    };
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(60, 40));
    editor->perform(EditorKeyCommand::shareLink);
    settle();
    EXPECT_EQ(checks, 0) << "no check for a link that cannot be made";
    EXPECT_EQ(shared, 0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().title, QStringLiteral("Share links are not set up"));

    ready = true;
    editor->perform(EditorKeyCommand::shareLink);
    settle();
    // The main queue is drained inside the condition, because the link may be asked for only after
    // several hand-overs between the queues.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        TestSupport::drainMainQueue();
        return shared == 1;
    }));
    EXPECT_EQ(checks, 1);
    Kiv::shared().shareLink = {};
    Kiv::shared().shareLinkReady = {};
}

TEST_F(EditorWindowControllerTest, RenamingAPackageNeverReplacesAnotherOne)
{
    const QString package = writePackage(QStringLiteral("Report.vantle"));
    writePackage(QStringLiteral("Other.vantle"));
    EditorWindowController* editor = openPackage(package);
    ASSERT_TRUE(editor);
    // "Other" is taken, so the package becomes "Other 2". The manifest of the existing package
    // must still be there afterwards, because a plain move onto that name could destroy it.
    editor->rename(QStringLiteral("Other"));
    EXPECT_EQ(editor->editorDocument()->documentURL(), folder.filePath(QStringLiteral("Other 2.vantle")));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Other.vantle/document.json"))).exists());
    // Only letters change: on this file system that is another name, and it is free.
    editor->rename(QStringLiteral("other 2"));
    EXPECT_EQ(editor->editorDocument()->documentURL(), folder.filePath(QStringLiteral("other 2.vantle")));
    EXPECT_EQ(editor->window()->windowTitle(), QStringLiteral("other 2"));

    EditorWindowController* capture = EditorWindowController::openShot(EditorFixtures::makeShot(10, 10));
    // Spaces at the ends are dropped and the colon becomes a hyphen, so "  Report:1 " turns into
    // "Report-1". A capture has no file to rename yet, so the name is kept in the shot for a later
    // save.
    capture->rename(QStringLiteral("  Report:1 "));
    EXPECT_EQ(capture->editorDocument()->shot()->preferredName, QStringLiteral("Report-1"));
    EXPECT_EQ(capture->window()->windowTitle(), QStringLiteral("Report-1"));
}

TEST_F(EditorWindowControllerTest, WithNoHooksFeaturesAreAbsentNotBroken)
{
    EditorWindowController* first = EditorWindowController::openShot(EditorFixtures::makeShot(20, 20));
    // SetUp emptied the hooks, so there is no panel to show. The button must say so and not fail
    // silently.
    first->toggleBeautify();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().title, QStringLiteral("Beautify is not available"));
    toasts.clear();
    // The only shot remembered so far is the editor's own, which does not count as a previous one.
    first->openPreviousShot();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().title, QStringLiteral("No previous shot"));
    EXPECT_EQ(toasts.first().mood, KivMood::ready);
    EditorWindowController* second = EditorWindowController::openShot(EditorFixtures::makeShot(20, 20));
    // The previous shot is the one in the first editor. As that window is still open, it is used
    // again and the count stays at two.
    second->openPreviousShot();
    EXPECT_EQ(EditorWindowController::openEditors().size(), 2)
        << "the open editor of the previous shot comes forward";
    // With the other editor closed its shot is forgotten: the history's hook is the last source.
    second->window()->closeDecided = true;
    second->window()->close();
    int asked = 0;
    // Returns true on its first call, which means that the history found a shot to open. The
    // editor must then show no toast, since the request was met.
    EditorHooks::shared().openPreviousFromHistory = [&](const ShotPtr&) { return ++asked > 0; };
    toasts.clear();
    first->openPreviousShot();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(toasts.isEmpty());
}

// Asking for an appended capture makes that editor the target of the next one. If it has closed by
// the time the capture arrives, the newest open editor takes it, and without any editor the call
// returns false.
TEST_F(EditorWindowControllerTest, AppendGoesToTheAskingEditorElseTheNewestElseNowhere)
{
    EXPECT_FALSE(EditorWindowController::appendCapture(EditorFixtures::makeShot(10, 10)))
        << "no editor: an ordinary capture";
    EditorWindowController* asking = EditorWindowController::openShot(EditorFixtures::makeShot(40, 30));
    EditorWindowController* newest = EditorWindowController::openShot(EditorFixtures::makeShot(50, 20));
    // Starts with another mode, so the check below shows that the editor really asked for an
    // appending capture.
    CaptureMode started = CaptureMode::area;
    // No capture is started; only the mode is noted. The test then plays the capture's part and
    // passes the shots to appendCapture itself.
    Kiv::shared().startCapture = [&](CaptureMode mode, std::optional<ThenAction>) { started = mode; };
    asking->perform(EditorKeyCommand::appendCapture);
    EXPECT_EQ(started, CaptureMode::append);
    EXPECT_TRUE(EditorWindowController::appendCapture(EditorFixtures::makeShot(40, 10)));
    // The new picture goes below the old one: 40 × 30 and 40 × 10 together make 40 × 40.
    EXPECT_EQ(asking->editorDocument()->pixelSize(), QSizeF(40, 40));
    asking->perform(EditorKeyCommand::appendCapture);
    // The editor has asked again but is closed before the shot arrives. The capture must go to the
    // other editor, where 50 × 20 and 30 × 10 make 50 × 30, with the wider picture setting the
    // width.
    asking->window()->closeDecided = true;
    asking->window()->close();
    EXPECT_TRUE(EditorWindowController::appendCapture(EditorFixtures::makeShot(30, 10)));
    EXPECT_EQ(newest->editorDocument()->pixelSize(), QSizeF(50, 30));
    Kiv::shared().startCapture = {};
}

TEST_F(EditorWindowControllerTest, PrintPlacesTheImageAtItsPointSizeCentredAndFitsWideOnes)
{
    // Wide enough paper leaves the size alone and centres the image across only: (2000 - 1440) / 2
    // = 280, with the top at 0. On paper 720 wide the image is scaled by half to 720 × 450. It is
    // never enlarged to fill the page.
    EXPECT_EQ(EditorWindowController::printRect({ 1440, 900 }, { 2000, 1200 }), QRectF(280, 0, 1440, 900));
    EXPECT_EQ(EditorWindowController::printRect({ 1440, 900 }, { 720, 1000 }), QRectF(0, 0, 720, 450));
    EditorWindowController* editor
        = EditorWindowController::openShot(EditorFixtures::makeShot(2880, 1800, 2));
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    // The page has exactly the image's point size, 2880 / 2 by 1800 / 2, so the picture needs
    // neither scaling nor centring.
    ASSERT_TRUE(editor->printTo(pdf, QPageSize(QSizeF(1440, 900), QPageSize::Point)));
    const QByteArray data = TestSupport::readFile(pdf);
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_GT(data.size(), 1000) << "the image is in it";
}

TEST_F(EditorWindowControllerTest, TheCanvasFillsTheWindowAndAnswersToItsController)
{
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(600, 400));
    auto* canvas = editor->window()->findChild<CanvasView*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(editor->canvas().widget(), canvas);
    EXPECT_EQ(editor->model().controller.data(), editor);
    EXPECT_EQ(editor->window()->keyTarget.data(), canvas);

    // Set when the window is opened and emptied by the first draw. The grab that follows forces
    // this draw, so the test does not depend on when the window system would paint.
    ASSERT_TRUE(editor->openStartedAt.has_value());
    (void)editor->window()->grab();
    EXPECT_FALSE(editor->openStartedAt.has_value()) << "the canvas's first draw logs the opening";

    const double zoom = canvas->input().viewport.zoom;
    editor->perform(EditorKeyCommand::zoomIn);
    // One step zooms by a quarter. The model must then show the same zoom as the canvas, since
    // other parts of the window read it from there.
    EXPECT_NEAR(canvas->input().viewport.zoom, zoom * 1.25, 1e-9);
    EXPECT_NEAR(editor->model().zoom(), canvas->input().viewport.zoom, 1e-9);
    // Fitting gives the zoom back to the window, so the canvas no longer counts as zoomed by the
    // user.
    editor->perform(EditorKeyCommand::fitToWindow);
    EXPECT_FALSE(editor->canvas().userZoomed());

    // The canvas's unused Esc is the window's: with nothing selected, it closes by the setting.
    AppSettings::shared().setEscBehavior(EscBehavior::close);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &escape);
    // The key has been dealt with when sendEvent returns, so the setting can already go back. It
    // is shared with the other tests and must not be left changed.
    AppSettings::shared().setEscBehavior(EscBehavior::copyAndClose);
    EXPECT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().isEmpty(); }))
        << "closes after its fade";
    settle();
    EditorWindowController::finishClosingJobs();
    EXPECT_EQ(recorded.size(), 1) << "a closed fresh capture is one history row";
}

TEST_F(EditorWindowControllerTest, EscapeLeavesTheBeautifyPanelBeforeItClosesTheEditor)
{
    // The panel comes from a hook, and an empty widget is enough, because the test is only about
    // whether it is open.
    EditorHooks::shared().beautifyPanel = [](EditorWindowController&) { return new QWidget; };
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(300, 200));
    auto* canvas = editor->window()->findChild<CanvasView*>();
    ASSERT_NE(canvas, nullptr);
    editor->toggleBeautify();
    ASSERT_TRUE(editor->model().beautifyOpen());

    AppSettings::shared().setEscBehavior(EscBehavior::close);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &escape);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(editor->model().beautifyOpen());
    // One press does one thing. Closing both the panel and the window at once would end an edit
    // that the user only meant to step back from.
    ASSERT_EQ(EditorWindowController::openEditors().size(), 1) << "the first Escape only shuts the panel";
    EXPECT_TRUE(copied.isEmpty());

    // A sent event keeps the accepted state it got on the way, so the second press is a new event.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &again);
    AppSettings::shared().setEscBehavior(EscBehavior::copyAndClose);
    EXPECT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().isEmpty(); }));
    settle();
    EditorWindowController::finishClosingJobs();
}

TEST_F(EditorWindowControllerTest, RecognitionCacheKeepsOnlyLinesReadFromTheCurrentBase)
{
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(60, 40));
    const EditorDocumentPtr document = editor->editorDocument();
    RecognizedLine line;
    line.text = QStringLiteral("total 42");
    line.rect = QRectF(1, 2, 30, 8);
    const int first = document->baseVersion();
    EXPECT_FALSE(editor->cachedRecognition());

    // The version must match exactly. Lines for a higher version are refused as much as those for
    // an older one, because their rectangles belong to another picture.
    editor->storeRecognition({ line }, first + 1);
    EXPECT_FALSE(editor->cachedRecognition()) << "lines of a base that is not this one";
    editor->storeRecognition({ line }, first);
    ASSERT_TRUE(editor->cachedRecognition());
    EXPECT_EQ(*editor->cachedRecognition(), QList<RecognizedLine> { line });
    int asked = 0;
    Kiv::shared().recognizeText = [&](const QImage&, std::function<void(QList<RecognizedLine>)>) { ++asked; };
    // The request succeeds from the stored lines alone. The recogniser's callback would raise the
    // counter, and the counter stays at zero.
    EXPECT_TRUE(editor->model().recognizeText());
    EXPECT_EQ(asked, 0) << "stored lines answer the canvas's own requests too";

    // Turning the picture gives the document a new base version, so the stored lines no longer
    // fit: their rectangles would lie in the wrong places.
    editor->rotateClockwise();
    ASSERT_NE(document->baseVersion(), first);
    EXPECT_FALSE(editor->cachedRecognition());
    // Recognition can finish after the picture has changed. Passing the version it started from is
    // what lets the editor tell such a late answer from a current one.
    editor->storeRecognition({ line }, first);
    EXPECT_FALSE(editor->cachedRecognition()) << "a late answer about the old base is dropped";
    Kiv::shared().recognizeText = {};
}

// One save here has two results, the package on the small disk and the image in the save folder.
// Whichever comes first, a success of the image must not cover the failure of the package.
TEST_F(EditorWindowControllerTest, AFailedPackageSaveStaysTheLastWordAfterTheImageIsSaved)
{
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a real small file system (tmpfs, as root)";
    EditorDocumentPtr written = EditorFixtures::makeDocument(120, 80, 2);
    const QString package = disk.path() + QStringLiteral("/notes.vantle");
    ASSERT_FALSE(EditorDocument::writePackage(written->makeSaveSnapshot(), package));
    EditorWindowController* editor = openPackage(package);
    ASSERT_TRUE(editor);

    // The image goes to the save folder on another disk and is saved; didSave's "Saved" is the
    // toast the shell shows for it.
    Kiv& hub = Kiv::shared();
    QList<bool> announced;
    // The answer comes through the main queue and not inside the call, so the image's success
    // arrives while the outcome of the package may still be open.
    hub.saveAsync = [](const ShotPtr&, std::function<void(std::optional<QString>)> done) {
        MainQueue::async([done] { done(QStringLiteral("/home/u/Pictures/Vantle/Shot 7.png")); });
    };
    // The toast is added only when the editor asks for an announcement. A wrong request would
    // therefore show up both in announced and as one toast too many.
    hub.didSave = [&](const ShotPtr&, bool announce, std::function<void(const QString&)>) {
        announced << announce;
        if (announce)
            toasts.append({ QStringLiteral("Saved"), QStringLiteral("Shot 7.png"), KivMood::saved });
    };
    struct Row {
        const char* name;
        bool full;
        QString lastTitle;
        bool announce;
    };
    // The rows share one editor and run in this order, so the second also shows that a save works
    // again after a failed one once there is room.
    const Row rows[] = {
        { "full disk", true, QStringLiteral("Could not save the document"), false },
        { "room again", false, QStringLiteral("Saved"), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.full)
            disk.fill();
        else
            disk.free();
        // The edit gives the save something new to write to the package.
        editor->editorDocument()->add(EditorWindowControllerGuiTestLocal::box({ 5, 5, 20, 20 }));
        toasts.clear();
        announced.clear();
        editor->save();
        // The two results may come in either order, so the test waits until both have shown
        // themselves.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !announced.isEmpty() && !toasts.isEmpty(); }));
        settle();
        // The condition is never true, so this only lets 300 milliseconds pass with events
        // running. A late second toast gets time to appear before the count is checked.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        settle();
        ASSERT_EQ(toasts.size(), 1) << "one word for the save, never a success over a failure";
        EXPECT_EQ(toasts.last().title, row.lastTitle);
        EXPECT_EQ(announced, QList<bool> { row.announce });
        if (row.full) {
            EXPECT_EQ(toasts.last().mood, KivMood::error);
            EXPECT_TRUE(toasts.last().subtitle.contains(QStringLiteral("Shot 7.png")))
                << "the failure also says where the image went: " << toasts.last().subtitle.toStdString();
        }
    }
    hub.saveAsync = {};
    hub.didSave = {};
}

// A copy takes the render the editor kept (of the last export, or drawn while it sat idle) only
// while it was drawn from the document as it is: every copy holds exactly the pixels of a render
// made then, through edits, undos, a paste and the unit setting between them.
TEST_F(EditorWindowControllerTest, EveryCopyHoldsTheDocumentAsItIsWhateverWasKept)
{
    using EditorWindowControllerGuiTestLocal::box;
    // All steps copy from one editor, so a copy must not close it.
    AppSettings::shared().setCloseAfterExport(false);
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(320, 200));
    const EditorDocumentPtr document = editor->editorDocument();
    Annotation first = box(QRectF(20, 20, 60, 40));
    document->add(first);
    Annotation measure(AnnotationKind::measure);
    // The two points are 160 apart. The label drawn for this distance depends on the unit, which a
    // later step changes without touching an annotation.
    measure.points = { QPointF(100, 150), QPointF(260, 150) };
    document->add(measure);

    struct Step {
        const char* name;
        std::function<void()> change;
        bool idle; // whether the editor sits idle (and draws) before the copy
    };
    // The order of the steps matters: the undo takes back the restyle just before it, and each
    // step starts from a render kept by the copy before it, which may be out of date by then.
    const Step steps[] = {
        { "unchanged, copied at once", [] {}, false },
        { "unchanged, copied again", [] {}, false },
        { "a box moved, copied at once",
            [&] {
                // The local copy is changed first and then handed to the document, which finds the
                // annotation by its id and replaces it.
                first.move(30, 10);
                document->updateAnnotation(first, QStringLiteral("move"));
            },
            false },
        { "a box restyled after an idle render",
            [&] {
                first.color = RGBA(QColor(20, 160, 60));
                document->updateAnnotation(first, QStringLiteral("colour"));
            },
            true },
        { "the restyle undone", [&] { document->undo(); }, true },
        { "the unit changed: the measure's label",
            [&] { editor->model().setUnitPx(!editor->model().unitPx()); }, true },
        { "an image pasted", [&] { document->pasteImage(EditorFixtures::solidImage(40, 30)); }, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        if (step.idle) {
            // Goes on for 200 milliseconds past the editor's own delay, so the idle render has
            // time to start. Events have to be processed meanwhile, because a timer cannot fire in
            // a blocked thread.
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < EditorWindowController::idleRenderDelayMs + 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        copied.clear();
        editor->copyImage(false, false, false);
        settle();
        ASSERT_EQ(copied.size(), 1);
        // A new render of the document as it stands after the copy. Nothing has changed since the
        // copy was asked for, so any difference means that an outdated render was used.
        const QImage expected = editor->makeRenderSnapshot().render(ExportPurpose::copy);
        // Sizes are compared first, so a wrong size is reported as such. The pixels are then
        // compared in one common format, because images in different formats count as unequal even
        // when they look the same.
        ASSERT_EQ(copied.first()->image.size(), expected.size());
        EXPECT_EQ(copied.first()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}
