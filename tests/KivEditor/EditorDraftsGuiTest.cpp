#include "KivEditor/EditorDrafts.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

using namespace EditorFixtures;

namespace {

// An editor window as the drafts see it: a real document, a tick and a delivery mark.
struct StandInWindow : EditorDraftWindow {
    EditorDocumentPtr document;
    // Raised by hand: adding an annotation to the document does not change it, so a test that
    // wants a new edit noticed must also move the tick.
    int tick = 0;
    // Empty means never delivered. A value equal to the tick means that the present state has been
    // delivered, and a lower one that edits came after.
    std::optional<int> delivered;
    EditorDocumentPtr editorDocument() const override { return document; }
    int modelTick() const override { return tick; }
    std::optional<int> deliveredTick() const override { return delivered; }
};

class EditorDraftsTest : public ::testing::Test {
protected:
    // Declared before the drafts, so the folder exists when they are built and is removed only
    // after they are destroyed.
    QTemporaryDir data;
    EditorDrafts drafts { [this] { return std::optional(data.path()); } };
    // What the drafts see as open. A test closes a window by taking it out of this list, while the
    // owned list keeps the object alive, so its pointer can still be used to ask about its draft.
    QList<StandInWindow*> open;
    std::vector<std::unique_ptr<StandInWindow>> owned;

    void SetUp() override
    {
        // The list is read anew at each call, so windows opened or closed later are seen. It is
        // rebuilt element by element because a QList of derived pointers does not convert to one
        // of base pointers.
        drafts.openEditors = [this] { return QList<EditorDraftWindow*>(open.begin(), open.end()); };
    }

    StandInWindow* window()
    {
        owned.push_back(std::make_unique<StandInWindow>());
        owned.back()->document = makeDocument(30, 20);
        open.append(owned.back().get());
        return owned.back().get();
    }

    bool hasDraft(StandInWindow* w)
    {
        // Lets pending disk work finish before looking. A draft is a package folder, so a plain
        // file at its path does not count.
        drafts.flush();
        return QFileInfo(*drafts.draftURL(w)).isDir();
    }
};

} // namespace

TEST_F(EditorDraftsTest, WhichWindowsGetADraft)
{
    struct Row {
        const char* name;
        bool package;
        bool changedSinceDelivery;
        bool hasFile;
        bool dirty;
        bool wanted;
    };
    const Row rows[] = {
        { "package, dirty", true, false, true, true, true },
        { "package, clean", true, true, false, false, false },
        { "fresh capture never delivered", false, true, false, false, true },
        { "saved file, edited", false, true, true, true, true },
        { "saved file, not edited", false, true, true, false, false },
        { "delivered and unchanged", false, false, false, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh window for each row keeps a draft written for one row from answering for the
        // next.
        StandInWindow* w = window();
        w->tick = 4;
        if (row.package)
            w->document->setDocumentURL(QStringLiteral("/somewhere/x.vantle"));
        if (row.hasFile)
            w->document->shot()->fileURL = QStringLiteral("/somewhere/x.png");
        if (row.dirty)
            w->document->add(Annotation(AnnotationKind::rect));
        // With the tick at 4, a delivery at 1 has been overtaken by edits and one at 4 is current.
        // So the edited saved file, delivered at 1, wants a draft, while the dirty capture
        // delivered at 4 does not. The dirty package wants one even though it was delivered at 4.
        w->delivered = row.changedSinceDelivery ? std::optional(1) : std::optional(4);
        drafts.autosave(w);
        EXPECT_EQ(hasDraft(w), row.wanted);
    }
}

TEST_F(EditorDraftsTest, WritesOncePerTickAndFollowsDelivery)
{
    StandInWindow* w = window();
    w->document->add(Annotation(AnnotationKind::arrow));
    w->tick = 1;
    drafts.timerFired();
    ASSERT_TRUE(hasDraft(w));
    const QString manifest = *drafts.draftURL(w) + "/document.json";
    EXPECT_EQ(QFileInfo(*drafts.draftsFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(QFileInfo(manifest).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Removing one file of the package serves as a probe: it comes back only if the draft is
    // written again. At tick 1 it stays gone, and the pass at tick 2 restores it.
    QFile::remove(manifest);
    drafts.timerFired(); // same tick: not written again
    EXPECT_FALSE(QFile::exists(manifest));
    w->tick = 2;
    drafts.timerFired();
    drafts.flush();
    EXPECT_TRUE(QFile::exists(manifest));

    w->delivered = 2; // copied: the draft goes at the next pass
    drafts.timerFired();
    EXPECT_FALSE(hasDraft(w));
    w->tick = 3; // the next edit brings it back
    drafts.timerFired();
    EXPECT_TRUE(hasDraft(w));

    // Tick 3 is still undelivered, yet discard removes the draft. hasDraft() runs no pass of its
    // own, so nothing writes it back before the check.
    drafts.discard(w);
    EXPECT_FALSE(hasDraft(w));
    open.clear();
    drafts.start();
    EXPECT_TRUE(drafts.isRunning());
    drafts.timerFired(); // no window left: the timer stops
    EXPECT_FALSE(drafts.isRunning());
}

TEST_F(EditorDraftsTest, AFailedWriteIsTriedAgain)
{
    // Tick 0 with no delivery and no file is a fresh capture, which wants a draft even without an
    // edit.
    StandInWindow* w = window();
    // A file where the Drafts folder should be: the write fails.
    TestSupport::writeFile(*drafts.draftsFolder(), "in the way");
    drafts.timerFired();
    drafts.flush();
    // The news of the failure arrives through the main queue. Until that is handled, tick 0 still
    // counts as written and the second pass would skip the window.
    TestSupport::drainMainQueue();
    QFile::remove(*drafts.draftsFolder());
    drafts.timerFired(); // same tick, but the failed write was forgotten
    EXPECT_TRUE(hasDraft(w));
}

TEST_F(EditorDraftsTest, QuitRemovesOnlyTheDraftsFolder)
{
    StandInWindow* w = window();
    drafts.timerFired();
    // This file is no draft but lies inside the Drafts folder, so it goes with it; the one beside
    // the folder must stay.
    TestSupport::writeFile(*drafts.draftsFolder() + "/notes.txt", "x");
    TestSupport::writeFile(data.filePath("keep.txt"), "x");
    drafts.stop();
    EXPECT_FALSE(QFileInfo::exists(*drafts.draftsFolder()));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("keep.txt")));
    EXPECT_TRUE(drafts.pendingDrafts().isEmpty());
    (void)w;

    // A Drafts link is not followed.
    QTemporaryDir elsewhere;
    TestSupport::writeFile(elsewhere.filePath("precious.vantle/document.json"), "{}");
    // The path is free for a link because the stop above removed the real folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), *drafts.draftsFolder()));
    drafts.stop();
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("precious.vantle/document.json")));

    // Without a known data folder there is no Drafts folder to list or remove, and both calls must
    // cope with that.
    EditorDrafts unknown([] { return std::optional<QString>(); });
    unknown.stop(); // nothing to do, nothing removed
    EXPECT_TRUE(unknown.pendingDrafts().isEmpty());
}

TEST_F(EditorDraftsTest, PromptTexts)
{
    struct Row {
        AppLanguage language;
        int count;
        const char* text;
        const char* restore;
        const char* keep;
    };
    const Row rows[] = {
        { AppLanguage::en, 1, "Restore the shot you were editing?", "Restore", "Keep in History" },
        { AppLanguage::en, 3, "Restore the 3 shots you were editing?", "Restore", "Keep in History" },
        { AppLanguage::vi, 3, "Khôi phục 3 ảnh đang chỉnh dở?", "Khôi phục", "Chỉ giữ trong Lịch sử" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Lang::shared().setCurrent(row.language);
        const auto prompt = EditorDrafts::makePrompt(row.count);
        EXPECT_EQ(prompt->text(), QString::fromUtf8(row.text));
        const auto buttons = prompt->buttons();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(prompt->defaultButton()->text(), QString::fromUtf8(row.restore));
        // Qt ties Escape to a message box's sole button with the reject role, so dismissing the
        // prompt keeps the shots in the history instead of opening them.
        EXPECT_EQ(prompt->buttonRole(buttons[1]), QMessageBox::RejectRole);
        EXPECT_EQ(buttons[1]->text(), QString::fromUtf8(row.keep));
        // With VANTLE_LOOK_DIR set, the prompt is kept there as it looks, light and dark.
        const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
        if (folder.isEmpty())
            continue;
        // Light has to come first: the palette is read back from the prompt, which keeps the dark
        // colours once they are set.
        for (bool dark : { false, true }) {
            QPalette palette = prompt->palette();
            if (dark) {
                palette.setColor(QPalette::Window, QColor(0x1C, 0x22, 0x38));
                palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF4, 0xF8));
                palette.setColor(QPalette::Button, QColor(0x28, 0x30, 0x52));
                palette.setColor(QPalette::ButtonText, QColor(0xF2, 0xF4, 0xF8));
            }
            prompt->setPalette(palette);
            prompt->show();
            prompt->grab().save(QDir(folder).filePath(QStringLiteral("prompt-%1-%2-%3.png")
                                                          .arg(rawValue(row.language))
                                                          .arg(row.count)
                                                          .arg(dark ? "dark" : "light")));
            prompt->hide();
        }
    }
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(EditorDraftsTest, RestoreAndKeepInHistory)
{
    // Filled in the order the drafts are made, so that entry i can be compared with the i-th
    // document presented.
    QList<QList<Annotation>> expected;
    QList<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        StandInWindow* w = window();
        ids.append(w->document->shot()->id);
        Annotation a(AnnotationKind::text);
        a.text = QStringLiteral("draft %1").arg(i);
        w->document->add(a);
        expected.append(w->document->annotations());
        // This pass covers the earlier windows too, but their tick is still 0, so they are not
        // written again and keep the times set on them below.
        drafts.timerFired();
        drafts.flush();
        // Oldest first: make the modification times distinct.
        const QString url = *drafts.draftURL(w);
        ASSERT_TRUE(QFileInfo(url).isDir());
        // The drafts get 1000, 1001 and 1002 seconds after the epoch, so their order does not hang
        // on how fast the loop runs or how finely the file system keeps time.
        struct timeval times[2] = { { 1000 + i, 0 }, { 1000 + i, 0 } };
        ::utimes(QFile::encodeName(url).constData(), times);
    }
    // Not a draft: ignored, and left alone by the prompt.
    TestSupport::writeFile(*drafts.draftsFolder() + "/notes.vantle.txt", "x");
    // A broken draft among them is set aside, not deleted.
    TestSupport::writeFile(*drafts.draftsFolder() + "/BROKEN.vantle/document.json", "{");
    ::utimes(QFile::encodeName(*drafts.draftsFolder() + "/BROKEN.vantle").constData(), nullptr);
    // Three good drafts and the broken one; the text file does not count. Listing does not sort
    // out unreadable drafts, which is why the prompt speaks of 4 shots while only 3 are presented.
    ASSERT_EQ(drafts.pendingDrafts().size(), 4);

    int promptCount = 0;
    QList<EditorDocumentPtr> presented;
    QList<StandInWindow*> restoredWindows;
    // As the editor does: each restored document opens a window of its own.
    drafts.present = [&](const EditorDocumentPtr& document) {
        presented.append(document);
        restoredWindows.append(window());
        restoredWindows.last()->document = document;
    };
    drafts.runPrompt = [&](QMessageBox& box) {
        ++promptCount;
        EXPECT_EQ(box.text(), QStringLiteral("Restore the 4 shots you were editing?"));
        return true;
    };
    QStringList toasts;
    Kiv::shared().toast
        = [&](const QString& title, std::optional<QString>, KivMood) { toasts.append(title); };
    drafts.offerRestore();
    EXPECT_EQ(promptCount, 1);
    ASSERT_EQ(presented.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(presented[i]->annotations(), expected[i]);
        // The draft's own path must not pass for a place where the user saved the document, so
        // both locations come back empty.
        EXPECT_FALSE(presented[i]->documentURL());
        EXPECT_FALSE(presented[i]->shot()->fileURL);
        // The same shot again, so that delivering it records the one row of its capture.
        EXPECT_EQ(presented[i]->shot()->id, ids[i]);
    }
    // The drafts left are the restored windows' own, which took over from the old ones.
    drafts.flush();
    QStringList ownDrafts;
    for (StandInWindow* restored : std::as_const(restoredWindows))
        ownDrafts << *drafts.draftURL(restored);
    QStringList pending = drafts.pendingDrafts();
    pending.sort();
    ownDrafts.sort();
    EXPECT_EQ(pending, ownDrafts);
    for (StandInWindow* restored : std::as_const(restoredWindows)) {
        drafts.discard(restored);
        // Taken out of the open list as well, or a later pass could draft the window again after
        // its discard.
        open.removeOne(restored);
    }
    drafts.flush();
    EXPECT_TRUE(drafts.pendingDrafts().isEmpty());
    EXPECT_TRUE(QFile::exists(*drafts.draftsFolder() + "/notes.vantle.txt"));
    EXPECT_TRUE(QFileInfo(data.filePath("Unreadable Drafts/BROKEN.vantle")).isDir());
    // The folder holds the original pixels: the user's alone, like the data folder.
    EXPECT_EQ(QFileInfo(data.filePath("Unreadable Drafts")).permissions()
            & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
        0)
        << "group or others can open the set-aside drafts";
    // One toast in all, for three restored drafts and one set aside.
    EXPECT_EQ(toasts.size(), 1);
    Kiv::shared().toast = {};

    // Keep in History: one history entry per draft with the flattened image, no window.
    StandInWindow* w = window();
    // Set before the first draft is written, so finding it in the recorded shot shows that it went
    // through the package.
    w->document->shot()->sourceRect = QRectF(1, 2, 30, 20);
    drafts.timerFired();
    drafts.flush();
    presented.clear();
    restoredWindows.clear();
    QList<ShotPtr> recorded;
    const auto savedFlattener = EditorDocument::flattener;
    // Stands in for the real renderer: red if annotations reached it, black if none did. One pixel
    // of the recorded image then tells whether the draft's annotations were used.
    EditorDocument::flattener = [](const EditorDocument::FlattenRequest& request) {
        QImage flat = request.base.copy();
        flat.fill(request.annotations.isEmpty() ? Qt::black : Qt::red);
        return flat;
    };
    w->document->add(Annotation(AnnotationKind::arrow));
    // The window was already drafted at tick 0 without the arrow. Without a new tick the next pass
    // would leave that draft in place, and the recorded image would come out black.
    w->tick = 1;
    drafts.timerFired();
    drafts.flush();
    Kiv::shared().recordHistory = [&](const ShotPtr& shot) { recorded.append(shot); };
    drafts.runPrompt = [](QMessageBox&) { return false; };
    drafts.offerRestore();
    Kiv::shared().recordHistory = {};
    EditorDocument::flattener = savedFlattener;
    EXPECT_TRUE(presented.isEmpty());
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first()->image.size(), QSize(30, 20));
    EXPECT_EQ(recorded.first()->image.pixel(0, 0), QColor(Qt::red).rgb()); // rendered with its annotations
    EXPECT_EQ(recorded.first()->sourceRect, QRectF(1, 2, 30, 20));
    EXPECT_FALSE(recorded.first()->fileURL);
    // Under the drafted shot's own id: a capture already in the history keeps one row (a new id
    // once left a plain and an annotated row for one capture).
    EXPECT_EQ(recorded.first()->id, w->document->shot()->id);
    // Compared in whole seconds, so the draft is not asked to keep a finer date.
    EXPECT_EQ(recorded.first()->date.toSecsSinceEpoch(), w->document->shot()->date.toSecsSinceEpoch());
    EXPECT_TRUE(drafts.pendingDrafts().isEmpty());
}

TEST_F(EditorDraftsTest, AKilledWritesLeftoverIsNoDraftAndGoes)
{
    StandInWindow* w = window();
    w->document->add(Annotation(AnnotationKind::arrow));
    drafts.timerFired();
    drafts.flush();
    // What a kill in the middle of a write leaves: a hidden staging package, whole or not.
    const QString leftover
        = *drafts.draftsFolder() + "/.vantle-staging-1D2E3F40-0000-4000-8000-000000000001.vantle";
    // The manifest breaks off inside its array and the image is empty, so this package could not
    // be read as a draft.
    TestSupport::writeFile(leftover + "/document.json", "{\"annotations\": [");
    TestSupport::writeFile(leftover + "/images/x.png", "");
    // A link by that name is not followed: what it points at stays.
    QTemporaryDir elsewhere;
    TestSupport::writeFile(elsewhere.filePath("keep.txt"), "mine");
    const QString linked = *drafts.draftsFolder() + "/.vantle-staging-link.vantle";
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));

    // Listing the drafts is also what clears leftovers: nothing else runs between making the
    // staging folder and finding it gone.
    EXPECT_EQ(drafts.pendingDrafts(), QStringList { *drafts.draftURL(w) });
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a leftover staging folder stays at start";
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("keep.txt")));

    int promptCount = 0;
    drafts.runPrompt = [&](QMessageBox& box) {
        ++promptCount;
        EXPECT_EQ(box.text(), QStringLiteral("Restore the shot you were editing?"));
        return false;
    };
    // The prompt is answered with Keep in History, so this empty hook takes the shot and drops it.
    Kiv::shared().recordHistory = [](const ShotPtr&) {};
    drafts.offerRestore();
    Kiv::shared().recordHistory = {};
    EXPECT_EQ(promptCount, 1);
    // The staging folder was deleted outright and not set aside as an unreadable draft would be.
    EXPECT_FALSE(QFileInfo::exists(data.filePath("Unreadable Drafts")));
}

TEST_F(EditorDraftsTest, ARestoredDraftStaysUntilItsSuccessorIsWritten)
{
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a real small file system (tmpfs, as root)";
    EditorDrafts onDisk([&] { return std::optional(disk.path()); });
    StandInWindow* w = window();
    Annotation a(AnnotationKind::text);
    a.text = QStringLiteral("kept");
    w->document->add(a);
    // Saved by naming the window, since these drafts have no openEditors hook yet; the one made in
    // SetUp belongs to the fixture's own drafts.
    onDisk.autosave(w);
    onDisk.flush();
    const QString old = *onDisk.draftURL(w);
    ASSERT_TRUE(QFileInfo(old).isDir());
    // Closes the first window, as a restart would, so the only one open later is the one that the
    // restore brings up.
    open.clear();

    // The restored window cannot write its own draft: the old one is all there is, and stays.
    disk.fill();
    onDisk.openEditors = [this] { return QList<EditorDraftWindow*>(open.begin(), open.end()); };
    onDisk.present = [&](const EditorDocumentPtr& document) { window()->document = document; };
    onDisk.runPrompt = [](QMessageBox&) { return true; };
    onDisk.offerRestore();
    onDisk.flush();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(QFileInfo(old).isDir()) << "the only copy of the work went before its successor was written";

    // With room again the next write takes over.
    disk.free();
    // The main queue is not drained here, so tick 0 may still count as written despite the
    // failure. A new tick makes a write due either way.
    open.first()->tick = 1;
    onDisk.timerFired();
    onDisk.flush();
    EXPECT_EQ(onDisk.pendingDrafts(), QStringList { *onDisk.draftURL(open.first()) });
}

// A window that just opened gets its draft soon, long before the next pass; one closed or a quit
// meanwhile gets none.
TEST_F(EditorDraftsTest, ANewWindowIsDraftedSoonUnlessItWentFirst)
{
    struct Row {
        const char* name;
        bool closed;
        bool stopped;
        bool drafted;
    };
    const Row rows[] = {
        { "still open", false, false, true },
        { "closed meanwhile", true, false, false },
        { "the drafts stopped by a quit", false, true, false },
    };
    // Puts the regular pass far beyond the length of the test, so a draft that turns up must come
    // from autosaveSoon().
    drafts.interval = 3600;
    drafts.firstDraftDelay = 0.05;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInWindow* w = window();
        drafts.start();
        drafts.autosaveSoon(w);
        if (row.closed)
            open.removeAll(w);
        if (row.stopped)
            drafts.stop();
        // The request only schedules the draft; nothing is on disk until the delay has passed.
        EXPECT_FALSE(hasDraft(w));
        // A draft that should come gets up to 3 seconds and the wait ends as soon as it is there.
        // One that should not come is watched for the full 300 ms, well past the delay of 0.05.
        const bool drafted = TestSupport::waitUntil(
            [&] { return hasDraft(w); }, std::chrono::milliseconds(row.drafted ? 3000 : 300));
        EXPECT_EQ(drafted, row.drafted);
        open.removeAll(w);
        // Stopping also removes the Drafts folder, so the next row starts with an empty one and
        // calls start() again.
        drafts.stop();
    }
}
