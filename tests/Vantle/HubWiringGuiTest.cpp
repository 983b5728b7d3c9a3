/*
 * Calls the closures that HubWiring puts on the shared Kiv hub and checks what they cause: toasts,
 * rename prompts, history updates, opened shots, thumbnail cards and pins. A fixture test fills
 * ShellServices with recording stubs, calls wire(), then invokes a hub closure and reads the
 * stubs' records or the current toast. The two tests outside the fixture call HubWiring directly,
 * for the walk back through history and for the background text index. Hub, settings, toasts and
 * language are shared by the whole process, so table rows clear what the row before left.
 */
#include "Vantle/HubWiring.h"

#include "KivFloat/PinWindow/PinManager.h"
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/ToastView.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"
#include "Vantle/AppDelegate.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

using VantleTest::currentToast;

namespace {

// Builds a 4 × 4 red shot at scale 1. Without a file it stands for an unsaved shot; the date
// matters only where a test compares the shot with history rows.
ShotPtr makeShot(std::optional<QString> file = std::nullopt, QDateTime date = QDateTime::currentDateTime())
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return std::make_shared<Shot>(image, 1.0, date, ShotContext {}, std::nullopt, std::move(file));
}

// A delegate over test services whose hub closures are wired; the hub is put back afterwards.
class WiredHub : public ::testing::Test {
protected:
    // Call this after the service stubs are set, because the delegate is built from services here.
    // Until then delegate is null.
    void wire()
    {
        delegate = std::make_unique<AppDelegate>(services);
        HubWiring::wireHub(Kiv::shared(), *delegate);
    }
    // The toast and the ask-for-a-name setting outlive the fixture object, so they are reset here;
    // otherwise the next test could see this one's toast or get a prompt where it expects a toast.
    void TearDown() override
    {
        VantleTest::dismissToast();
        AppSettings::shared().setAskNameOnSave(false);
    }

    // Declared first, so it exists before wire() changes the hub and is destroyed last, after the
    // delegate and the services that the hub's closures work with.
    VantleTest::HubSnapshot snapshot;
    ShellServices services;
    std::unique_ptr<AppDelegate> delegate;
    // Counts calls only in tests that set services.noteReviewSuccess to raise it.
    int reviewSuccesses = 0;
};

} // namespace

// Sends one toast per row through the hub and checks that its duration comes from mood and
// subtitle together, and that only the saved mood counts as a review success.
TEST_F(WiredHub, ToastDurationsFollowMoodAndSubtitle)
{
    services.noteReviewSuccess = [this] { ++reviewSuccesses; };
    wire();
    struct Row {
        KivMood mood;
        std::optional<QString> subtitle;
        double duration;
        int reviews;
    };
    // An error stays 5 s with or without a subtitle. A saved toast stays 2.5 s when there is a
    // subtitle to read and 1.5 s when there is only the title, as does a ready one.
    const Row rows[] = {
        { KivMood::error, std::nullopt, 5.0, 0 },
        { KivMood::error, QStringLiteral("why"), 5.0, 0 },
        { KivMood::saved, QStringLiteral("The image is on the clipboard."), 2.5, 1 },
        { KivMood::saved, std::nullopt, 1.5, 1 },
        { KivMood::ready, std::nullopt, 1.5, 0 },
        // Work in progress stays until its outcome replaces it.
        { KivMood::capturing, QStringLiteral("x"), 660.0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mood));
        reviewSuccesses = 0;
        const auto toast = Kiv::shared().toast;
        toast(QStringLiteral("Title"), row.subtitle, row.mood);
        const auto shown = currentToast();
        // Stops the test here if no toast came up, since the checks below dereference it.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, QStringLiteral("Title"));
        EXPECT_EQ(shown->subtitle, row.subtitle);
        EXPECT_EQ(shown->mood, row.mood);
        EXPECT_DOUBLE_EQ(shown->duration, row.duration);
        EXPECT_FALSE(shown->actionTitle);
        EXPECT_EQ(reviewSuccesses, row.reviews);
    }
}

// Covers the choice after a save. A shot without a file gives no toast, prompt or count. With a
// file, the ask-name setting brings the prompt in place of the toast, whether or not the save is
// announced, and the save counts in either case.
TEST_F(WiredHub, DidSaveShowsTheSavedToastOrTheNamePrompt)
{
    QStringList prompts;
    services.noteReviewSuccess = [this] { ++reviewSuccesses; };
    // Records the request and never answers it, so no rename outcome can add a toast of its own.
    services.promptRename = [&](const ShotPtr&, std::function<void(std::optional<QString>)>) {
        prompts << QStringLiteral("prompt");
    };
    wire();
    struct Row {
        const char* name;
        bool hasFile;
        bool askName;
        bool announce;
        bool savedToast;
        bool prompt;
        int reviews;
    };
    const Row rows[] = {
        { "unsaved shot", false, false, true, false, false, 0 },
        { "announced", true, false, true, true, false, 1 },
        { "quiet", true, false, false, false, false, 1 },
        { "ask name, announced", true, true, true, false, true, 1 },
        { "ask name, quiet", true, true, false, false, true, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VantleTest::dismissToast();
        reviewSuccesses = 0;
        prompts.clear();
        AppSettings::shared().setAskNameOnSave(row.askName);
        // Nothing is written at this path. The toast needs only its last part, "Shot 1.png".
        const ShotPtr shot = makeShot(
            row.hasFile ? std::optional<QString>(QStringLiteral("/pics/Shot 1.png")) : std::nullopt);
        const auto didSave = Kiv::shared().didSave;
        didSave(shot, row.announce, {});
        // The prompt waits for the next turn of the main queue.
        EXPECT_TRUE(prompts.isEmpty());
        // This has to come between the two checks on prompts: no other call here can run the main
        // queue, so the prompt that was still waiting above is counted below only because
        // currentToast() lets it run.
        const auto shown = currentToast();
        EXPECT_EQ(shown.has_value(), row.savedToast);
        if (shown) {
            EXPECT_EQ(shown->title, QStringLiteral("Saved"));
            EXPECT_EQ(shown->subtitle, QStringLiteral("Shot 1.png"));
            EXPECT_EQ(shown->mood, KivMood::saved);
            // Twice the 2.5 s of a saved toast with a subtitle and no buttons; this one offers
            // Rename and Show.
            EXPECT_DOUBLE_EQ(shown->duration, 5.0);
            EXPECT_EQ(shown->actionTitle, QStringLiteral("Rename"));
            EXPECT_EQ(shown->secondaryTitle, QStringLiteral("Show"));
        }
        EXPECT_EQ(prompts.size(), row.prompt ? 1 : 0);
        EXPECT_EQ(reviewSuccesses, row.reviews);
    }
}

// Saves the same shot with the same file twice: a repeat is not merged with the first, neither in
// the toast nor in the count.
TEST_F(WiredHub, SavingTwiceAnnouncesTwiceAndCountsTwice)
{
    services.noteReviewSuccess = [this] { ++reviewSuccesses; };
    wire();
    const ShotPtr shot = makeShot(QStringLiteral("/pics/a.png"));
    for (int i = 0; i < 2; ++i) {
        // Without this the first toast could still be up and pass for the second.
        VantleTest::dismissToast();
        const auto didSave = Kiv::shared().didSave;
        didSave(shot, true, {});
        EXPECT_TRUE(currentToast());
    }
    EXPECT_EQ(reviewSuccesses, 2);
}

// Follows one saved toast through its Rename button, the prompt's answer and the reveal, with the
// shot's file changing from a.png to b.png on the way.
TEST_F(WiredHub, SavedToastRenameThenShowFollowsTheNewFile)
{
    std::function<void(std::optional<QString>)> promptDone;
    QStringList revealed;
    // Keeps the completion instead of calling it, so the test decides when the prompt ends and
    // with which answer.
    services.promptRename
        = [&](const ShotPtr&, std::function<void(std::optional<QString>)> done) { promptDone = done; };
    services.revealFile = [&](const QString& file) {
        revealed << file;
        return true;
    };
    wire();
    const ShotPtr shot = makeShot(QStringLiteral("/pics/a.png"));
    QStringList renamedTo;
    const auto didSave = Kiv::shared().didSave;
    // The third argument is told the new path once a rename succeeds; renamedTo collects those
    // reports.
    didSave(shot, true, [&](const QString& file) { renamedTo << file; });

    ToastView* card = VantleTest::currentToastView();
    ASSERT_TRUE(card && card->primaryButton());
    card->primaryButton()->click();
    // The click only queues the prompt. promptDone stays empty until the main queue has run.
    TestSupport::drainMainQueue();
    ASSERT_TRUE(promptDone);
    // The prompt renames the file (and the shot's file with it), then reports the new one.
    shot->fileURL = QStringLiteral("/pics/b.png");
    promptDone(QStringLiteral("/pics/b.png"));
    EXPECT_EQ(renamedTo, QStringList { QStringLiteral("/pics/b.png") });
    const auto renamed = currentToast();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->title, QStringLiteral("Renamed"));
    EXPECT_EQ(renamed->subtitle, QStringLiteral("b.png"));
    EXPECT_DOUBLE_EQ(renamed->duration, 2.5);

    // Keeping the name reports nothing more.
    VantleTest::dismissToast();
    // Calls the same completion a second time, now with no name, as if the prompt had been closed
    // without a change.
    promptDone(std::nullopt);
    EXPECT_FALSE(currentToast());
    // Still just the b.png entry from the first answer.
    EXPECT_EQ(renamedTo.size(), 1);

    // "Show" reveals the shot's file as it is now, not the one named in the toast.
    HubWiring::revealFile(services, shot, QStringLiteral("/pics/a.png"));
    EXPECT_EQ(revealed, QStringList { QStringLiteral("/pics/b.png") });
}

// Checks what the hub's renameFile returns, when it writes to the history and when it shows an
// error, with the service's answer fixed by each row.
TEST_F(WiredHub, RenameFileReportsFailureAndUpdatesTheHistoryRow)
{
    const QString file = QDir::homePath() + QStringLiteral("/rename-me.png");
    // The file has to exist on disk: a shot whose file is missing is turned away before the
    // service's answer counts, as the "file gone" row shows.
    TestSupport::writeFile(file, "png");
    std::optional<ShellServices::RenameResult> answer;
    QStringList updates;
    // Hands back the row's answer and ignores the commit callback, so an update seen in a row does
    // not depend on that callback. answer must be set before each call, as it is dereferenced
    // here.
    services.renameFile
        = [&](const QString&, const QString&, const ShellServices::RenameCommit&) { return *answer; };
    services.updateHistoryPath
        = [&](const QString& id, const QString& newFile) { updates << id + ' ' + newFile; };
    wire();
    const ShotPtr shot = makeShot(file);
    const QString id = UuidText::text(shot->id);
    struct Row {
        const char* name;
        std::optional<QString> shotFile;
        ShellServices::RenameResult result;
        std::optional<QString> expected;
        QStringList updates;
        bool errorToast;
    };
    // The first two rows offer a successful answer and still expect nothing back, which shows that
    // the shot's own state decides there. "Same name" returns the path but leaves the history
    // alone; only a path that really changed is written, under the shot's id.
    const Row rows[] = {
        { "unsaved", std::nullopt, { QStringLiteral("/x.png"), {} }, std::nullopt, {}, false },
        { "file gone", QStringLiteral("/nowhere/gone.png"), { QStringLiteral("/x.png"), {} }, std::nullopt,
            {}, false },
        { "refused", file, { std::nullopt, QStringLiteral("Permission denied") }, std::nullopt, {}, true },
        { "same name", file, { file, {} }, file, {}, false },
        { "renamed", file, { QStringLiteral("/pics/new.png"), {} }, QStringLiteral("/pics/new.png"),
            { id + QStringLiteral(" /pics/new.png") }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VantleTest::dismissToast();
        updates.clear();
        // Set again for each row, so a path left by the row before cannot carry over.
        shot->fileURL = row.shotFile;
        answer = row.result;
        const auto rename = Kiv::shared().renameFile;
        EXPECT_EQ(rename(shot, QStringLiteral("new")), row.expected);
        EXPECT_EQ(updates, row.updates);
        const auto shown = currentToast();
        EXPECT_EQ(shown.has_value(), row.errorToast);
        if (shown) {
            EXPECT_EQ(shown->title, QStringLiteral("Could not rename"));
            EXPECT_EQ(shown->subtitle, QStringLiteral("Permission denied"));
            EXPECT_EQ(shown->mood, KivMood::error);
            EXPECT_DOUBLE_EQ(shown->duration, 5.0);
        }
    }
}

// First runs with an empty clipboard, which gives an error toast and no shot, then with images
// that must open as unsaved shots.
TEST_F(WiredHub, ClipboardImageOpensAShotOrSaysThereIsNone)
{
    std::optional<QImage> clipboard;
    std::optional<double> screenScale;
    // Answers before returning, so the test can look at the toast or the opened shot straight
    // after open() without waiting.
    services.clipboardImage
        = [&](std::function<void(ShellServices::ClipboardRead)> done) { done({ clipboard }); };
    services.mainScreenScale = [&] { return screenScale; };
    wire();
    ShotPtr opened;
    // Assigned after wire(), so this capture is the editor closure in force when open() runs.
    Kiv::shared().openEditor = [&](const ShotPtr& shot) { opened = shot; };

    const auto open = Kiv::shared().openClipboardImage;
    open();
    EXPECT_FALSE(opened);
    const auto shown = currentToast();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, QStringLiteral("No image on the clipboard"));
    EXPECT_EQ(shown->mood, KivMood::error);

    struct Row {
        const char* name;
        std::optional<double> screen;
        QColor fill;
        double scale;
        bool hasAlpha;
    };
    // The shot takes the main screen's scale, such as 1.5, and falls back to 2 when there is no
    // screen.
    const Row rows[] = {
        { "no screen", std::nullopt, Qt::blue, 2.0, false },
        { "screen at 1", 1.0, Qt::blue, 1.0, false },
        { "transparent", 1.5, Qt::transparent, 1.5, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row uses a format with an alpha channel, yet the blue ones expect hasAlpha to be
        // false: it follows the pixels, not the format.
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(row.fill);
        clipboard = image;
        screenScale = row.screen;
        // Otherwise a row that opened nothing would be checked against the shot of the row before.
        opened.reset();
        open();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->pixelSize(), QSize(8, 6));
        EXPECT_DOUBLE_EQ(opened->scale, row.scale);
        EXPECT_EQ(opened->hasAlpha, row.hasAlpha);
        EXPECT_EQ(opened->context, ShotContext {});
        EXPECT_FALSE(opened->fileURL);
        EXPECT_FALSE(opened->sourceRect);
    }
}

// Runs the history walk with a callback that records each id it is offered and accepts only the
// row's openable ones.
TEST(HubWiringTest, OpenPreviousSkipsTheShotItselfItsFileAndLaterRows)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The "./" is deliberate input: history rows say "/pics/mine.png", and the two spellings must
    // count as the same file.
    const ShotPtr shot = makeShot(QStringLiteral("/pics/./mine.png"), now);
    const QString ownID = UuidText::text(shot->id);
    // A positive secondsAgo lies before the shot and a negative one after it: -5 gives now + 5 s.
    const auto entry = [&](QString id, std::optional<QString> file, int secondsAgo) {
        HistoryEntry e;
        e.id = std::move(id);
        e.fileURL = std::move(file);
        e.date = now.addSecs(-secondsAgo);
        return e;
    };
    struct Row {
        const char* name;
        QList<HistoryEntry> recent;
        QStringList openable;
        bool expected;
        QStringList tried;
    };
    // LATER is 5 s too new and the second row is the shot's own. COPY is 3 s older and would
    // qualify by date, but names the same file. That leaves OLD as the only id offered.
    const Row rows[] = {
        { "skips own row and same file, opens the next",
            { entry(QStringLiteral("LATER"), QStringLiteral("/pics/later.png"), -5),
                entry(ownID, QStringLiteral("/pics/mine.png"), 0),
                entry(QStringLiteral("COPY"), QStringLiteral("/pics/mine.png"), 3),
                entry(QStringLiteral("OLD"), QStringLiteral("/pics/old.png"), 9) },
            { QStringLiteral("OLD") }, true, { QStringLiteral("OLD") } },
        { "a row without a file differs from any file", { entry(QStringLiteral("NOFILE"), std::nullopt, 2) },
            { QStringLiteral("NOFILE") }, true, { QStringLiteral("NOFILE") } },
        { "every earlier file is gone",
            { entry(QStringLiteral("A"), QStringLiteral("/pics/a.png"), 2),
                entry(QStringLiteral("B"), QStringLiteral("/pics/b.png"), 4) },
            {}, false, { QStringLiteral("A"), QStringLiteral("B") } },
        { "same moment is not earlier", { entry(QStringLiteral("SAME"), QStringLiteral("/pics/s.png"), 0) },
            { QStringLiteral("SAME") }, false, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList tried;
        // Returning false sends the walk on to the next older row, which is how A and then B are
        // both tried before the result is false.
        const bool opened = HubWiring::openPreviousFromHistory(shot, row.recent, [&](const HistoryEntry& e) {
            tried << e.id;
            return row.openable.contains(e.id);
        });
        EXPECT_EQ(opened, row.expected);
        EXPECT_EQ(tried, row.tried);
    }
    // An unsaved shot compares no files: the newest earlier row opens.
    const ShotPtr unsaved = makeShot(std::nullopt, now);
    QStringList tried;
    EXPECT_TRUE(HubWiring::openPreviousFromHistory(unsaved,
        { entry(QStringLiteral("X"), QStringLiteral("/pics/mine.png"), 1) }, [&](const HistoryEntry& e) {
            tried << e.id;
            return true;
        }));
    EXPECT_EQ(tried, QStringList { QStringLiteral("X") });
}

// Checks the index closure with the setting off, with chosen languages, with none chosen, and with
// a recogniser that fails.
TEST(HubWiringTest, BackgroundIndexRecognisesAccuratelyOffTheMainThreadOrWaitsWhenOff)
{
    QStringList asked;
    // Written by the stub on whatever thread runs it, so it is read only after the result has
    // arrived.
    Qt::HANDLE recognisedOn = nullptr;
    const auto recognize = [&](const QImage&, const QStringList& languages, bool fast,
                               std::function<void(std::optional<QList<RecognizedLine>>)> done) {
        asked << languages.join(',') + (fast ? QStringLiteral(" fast") : QStringLiteral(" accurate"));
        recognisedOn = QThread::currentThreadId();
        RecognizedLine first;
        first.text = QStringLiteral("Hóa đơn");
        RecognizedLine second;
        second.text = QStringLiteral("Total 12");
        done(QList<RecognizedLine> { first, second });
    };
    const auto indexText = HubWiring::backgroundIndexText(recognize);
    // Its pixels are never filled in, which does not matter because both recogniser stubs ignore
    // the image.
    const QImage image(10, 10, QImage::Format_RGB32);

    AppSettings::shared().setBackgroundOCR(false);
    // The outer optional tells whether the callback ran, the inner one whether it brought text. A
    // plain optional could not tell "not answered yet" from "answered with no text".
    std::optional<std::optional<QString>> result;
    indexText(image, [&](std::optional<QString> text) { result = text; });
    ASSERT_TRUE(result); // at once
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(asked.isEmpty());

    AppSettings::shared().setBackgroundOCR(true);
    AppSettings::shared().setOcrLanguages({ QStringLiteral("vi-VT"), QStringLiteral("en-US") });
    result.reset();
    indexText(image, [&](std::optional<QString> text) { result = text; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    // The recognised lines are joined by a newline, in the order the recogniser gave them.
    EXPECT_EQ(*result, QStringLiteral("Hóa đơn\nTotal 12"));
    EXPECT_EQ(asked, QStringList { QStringLiteral("vi-VT,en-US accurate") });
    EXPECT_NE(recognisedOn, QThread::currentThreadId());

    // With no language chosen the index reads as the text grab does: Vietnamese and English, not
    // the recogniser's English alone (which reads "Hóa đơn" as "Hóa don").
    AppSettings::shared().setOcrLanguages({});
    // Cleared so that the list compared below holds this run's request alone.
    asked.clear();
    result.reset();
    indexText(image, [&](std::optional<QString> text) { result = text; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(asked, QStringList { QStringLiteral("vi-VT,en-US accurate") });

    // A recogniser that could not read the image is no empty text: the row stays unindexed.
    const auto unread = HubWiring::backgroundIndexText(
        [](const QImage&, const QStringList&, bool,
            std::function<void(std::optional<QList<RecognizedLine>>)> done) { done(std::nullopt); });
    result.reset();
    unread(image, [&](std::optional<QString> text) { result = text; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
}

// Shows a shot as a thumbnail and pins its image, checking the history service, the card stack and
// the pin manager.
TEST_F(WiredHub, ThumbnailRecordsTheShotThenShowsItsCardAndPinsOpenAPin)
{
    QList<ShotPtr> recorded;
    services.recordHistory = [&](const ShotPtr& shot) { recorded << shot; };
    wire();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const ShotPtr shot = std::make_shared<Shot>(image);
    Kiv::shared().showThumbnail(shot);
    EXPECT_EQ(recorded, QList<ShotPtr> { shot });
    const QList<ThumbnailItem*> cards = ThumbnailStack::shared().items();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->model().shot, shot);
    ThumbnailStack::shared().closeAll();

    // The pin manager is shared, so the test compares with the count beforehand and takes the last
    // window as the new one.
    const int before = PinManager::shared().windows().size();
    Kiv::shared().pin(shot->image, 2);
    ASSERT_EQ(PinManager::shared().windows().size(), before + 1);
    PinWindow* pin = PinManager::shared().windows().last();
    EXPECT_EQ(pin->scale, 2);
    EXPECT_EQ(pin->image, shot->image);
    PinManager::shared().closeAll();
    // Closing may finish later, so the test waits until pins and cards are gone and leaves neither
    // for the next test. The pin pointer must not be used after closeAll().
    EXPECT_TRUE(TestSupport::waitUntil([] { return PinManager::shared().windows().isEmpty(); }));
    EXPECT_TRUE(TestSupport::waitUntil([] { return ThumbnailStack::shared().items().isEmpty(); }));
}

// Checks that the notice ends with the whole path of the kept copy, with the home folder shortened
// to "~" and a path outside it left as it is.
TEST_F(WiredHub, TheDamagedSettingsNoticeNamesTheKeptFileInFull)
{
    struct Row {
        const char* name;
        AppLanguage language;
        QString copy;
        QString shown;
    };
    const QString home = QDir::homePath();
    const Row rows[] = {
        { "English, a second copy", AppLanguage::en,
            home + QStringLiteral("/.config/Vantle/defaults.json.2.damaged"),
            QStringLiteral("~/.config/Vantle/defaults.json.2.damaged") },
        { "Vietnamese, a second copy", AppLanguage::vi,
            home + QStringLiteral("/.config/Vantle/defaults.json.2.damaged"),
            QStringLiteral("~/.config/Vantle/defaults.json.2.damaged") },
        { "outside the home folder", AppLanguage::en, QStringLiteral("/etc/xdg/Vantle/defaults.json.damaged"),
            QStringLiteral("/etc/xdg/Vantle/defaults.json.damaged") },
    };
    wire();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The words before the path differ by language, and so does their length, which affects
        // whether the path still fits.
        Lang::shared().setCurrent(row.language);
        HubWiring::reportDamagedSettings(services, row.copy);
        ToastView* card = VantleTest::currentToastView();
        ASSERT_TRUE(card && card->content().subtitle);
        // Compares only the end, so the test does not depend on the translated wording.
        EXPECT_TRUE(card->content().subtitle->endsWith(row.shown)) << card->content().subtitle->toStdString();
        // Cut at three lines, the place of the old file is what goes.
        EXPECT_FALSE(card->subtitleIsCut()) << card->content().subtitle->toStdString();
        VantleTest::dismissToast();
    }
    // The language is shared by the process; English is put back for the tests that compare
    // English titles.
    Lang::shared().setCurrent(AppLanguage::en);
}
