/*
 * Drives the parts of saving that need a running application: the modal rename prompt and the
 * system clipboard. A timer started before the prompt opens plays the user, because the call that
 * shows the prompt does not return until it is answered. The copy tests read the clipboard back
 * and, for a shot, look for its private copy in the shared history. Clipboard and shared history
 * outlive a single test, so the tests put known content in first or search by id.
 */
#include "KivShell/Saving/ShotFiles.h"

#include "KivShell/History/HistoryStore.h"
#include "KivShell/Saving/RenamePrompt.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using HistoryTestSupport::sampleImage;

// Answers the next rename prompt: types `name` (when given) and presses one of its buttons.
void answerPrompt(std::optional<QString> name, bool rename, bool* seen)
{
    // The capture copies the pointer, not the flag, so the caller's variable has to live until the
    // prompt is answered. If no prompt is open after 10 ms, the function schedules itself again.
    QTimer::singleShot(10, [=] {
        auto* prompt = qobject_cast<RenamePrompt*>(QApplication::activeModalWidget());
        if (!prompt) {
            answerPrompt(name, rename, seen);
            return;
        }
        *seen = true;
        // Without a name the field keeps what the prompt filled in, which is how the "same name"
        // row is played.
        if (name)
            prompt->nameField()->setText(*name);
        (rename ? prompt->renameButton() : prompt->keepButton())->click();
    });
}

TEST(ShotFilesGuiTest, ThePromptRenamesTheSavedFileOnlyWhenAskedTo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Shot.png"));
    ASSERT_TRUE(sampleImage(8, 8).save(file));
    auto shot = std::make_shared<Shot>(sampleImage(8, 8));
    shot->fileURL = file;

    struct Row {
        const char* name;
        std::optional<QString> typed;
        bool rename;
        std::optional<QString> expected;
    };
    // The rows share one file and one shot, so their order counts: the first two must leave
    // Shot.png alone for the third to rename it. An empty expected value means the callback
    // reports no rename, even though "Other" was typed in the first row.
    const Row rows[] = {
        { "keep the current name", QStringLiteral("Other"), false, std::nullopt },
        { "rename to the same name", std::nullopt, true, std::nullopt },
        { "rename", QStringLiteral("Receipt"), true, dir.filePath(QStringLiteral("Receipt.png")) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool seen = false;
        bool answered = false;
        std::optional<QString> result;
        answerPrompt(row.typed, row.rename, &seen);
        ShotFiles::promptRename(shot, [&](std::optional<QString> renamed) {
            answered = true;
            result = renamed;
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(answered);
        EXPECT_EQ(result, row.expected);
    }
    // The shot has to follow its file, or later actions on it would use a path that is gone.
    EXPECT_EQ(shot->fileURL, dir.filePath(QStringLiteral("Receipt.png")));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Without a file there is nothing to ask.
    auto unsaved = std::make_shared<Shot>(sampleImage(8, 8));
    bool answered = false;
    // No answer is scheduled here, so the call must finish without opening a prompt. The flag
    // turns true only if the callback runs and gets no name.
    ShotFiles::promptRename(
        unsaved, [&](std::optional<QString> renamed) { answered = !renamed.has_value(); });
    EXPECT_TRUE(answered);
}

TEST(ShotFilesGuiTest, CopyingAnEntryPutsItsImageOnTheClipboardOrSaysItCouldNot)
{
    HistoryTestSupport::StoreFixture fixture;
    fixture.open();
    const QString image = fixture.recordSaved(
        QStringLiteral("IMG"), fixture.now(), sampleImage(12, 9), QStringLiteral("a.png"));
    const QString text = fixture.picturesFolder() + QStringLiteral("/not-an-image.png");
    // The file exists and is named like a picture but cannot be decoded, a different failure from
    // the missing file tried later.
    TestSupport::writeFile(text, "plain text");

    HistoryEntry entry;
    entry.id = QStringLiteral("IMG");
    entry.fileURL = image;
    ASSERT_TRUE(fixture.store->copy(entry));
    const std::optional<QImage> copied = Clipboard::readImage();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->size(), QSize(12, 9));

    // Known text goes in first, so a failed copy that cleared or replaced the clipboard before
    // noticing its error would be seen.
    Clipboard::copyString(QStringLiteral("before"));
    entry.fileURL = text;
    EXPECT_FALSE(fixture.store->copy(entry));
    entry.fileURL = fixture.picturesFolder() + QStringLiteral("/missing.png");
    EXPECT_FALSE(fixture.store->copy(entry));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(ShotFilesGuiTest, CopyingAShotPutsItOnTheClipboardAndKeepsAPrivateCopy)
{
    auto shot = std::make_shared<Shot>(sampleImage(21, 13), 2.0);
    ShotFiles::copy(shot);
    const std::optional<QImage> copied = Clipboard::readImage();
    ASSERT_TRUE(copied.has_value());
    // At scale 2.0 the clipboard still gets all 21 by 13 pixels, not the size in points.
    EXPECT_EQ(copied->size(), QSize(21, 13));
    EXPECT_FALSE(shot->fileURL.has_value());
    HistoryStore& history = HistoryStore::shared();
    history.flush();
    // The shared history may hold entries from other tests, so the shot is found by its id.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (const HistoryEntry& entry : history.recent()) {
            if (entry.id == UuidText::text(shot->id))
                return entry.isPrivateCopy && entry.fileURL && QFileInfo::exists(*entry.fileURL);
        }
        return false;
    }));
}

} // namespace
