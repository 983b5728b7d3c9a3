/*
 * Exercises the hub of replaceable closures through which the program's features reach each other.
 * A newly built hub must answer every call made here, with empty results or a "not configured"
 * error, and run completions before the call returns. Fields are then filled, swapped and put
 * back, to show that a call uses the closure its field holds at that moment. Tests that replace
 * closures do so on a hub of their own, so nothing they set reaches another test.
 */
#include "KivKit/Kiv.h"

#include <gtest/gtest.h>

namespace {

ShotPtr makeShot()
{
    return std::make_shared<Shot>(QImage(2, 2, QImage::Format_RGB32), 2.0);
}

TEST(KivTest, DefaultsAnswerAtOnceAndNeverLoseACompletion)
{
    Kiv hub;
    const ShotPtr shot = makeShot();

    EXPECT_EQ(hub.save(shot), std::nullopt);
    EXPECT_EQ(hub.renameFile(shot, QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(hub.ocrHistoryMenuItem(), nullptr);
    EXPECT_TRUE(hub.recentTexts().isEmpty());

    // Each completion must have run before the call returns.
    int saved = 0;
    // The completion writes to locals by reference, which works only because it runs during the
    // call. Counting runs, rather than setting a flag, also catches a completion that runs twice.
    hub.saveAsync(shot, [&](std::optional<QString> file) {
        ++saved;
        EXPECT_EQ(file, std::nullopt);
    });
    EXPECT_EQ(saved, 1);

    int recognised = 0;
    hub.recognizeText(QImage(), [&](QList<RecognizedLine> lines) {
        ++recognised;
        EXPECT_TRUE(lines.isEmpty());
    });
    EXPECT_EQ(recognised, 1);

    int scanned = 0;
    // Without a scanner nothing was checked, which is not the same as nothing found.
    hub.detectSensitive(QImage(), [&](std::optional<QList<SensitiveHit>> hits) {
        ++scanned;
        EXPECT_EQ(hits, std::nullopt);
    });
    EXPECT_EQ(scanned, 1);

    // Without an uploader the completion reports that nothing is set up, rather than never running.
    std::optional<UploadResult> uploaded;
    // The outer optional starts empty, so the next check tells "the completion never ran" apart
    // from "it ran and reported an error".
    hub.upload(QStringLiteral("/tmp/shot.png"), [&](UploadResult result) { uploaded = result; });
    ASSERT_TRUE(uploaded);
    EXPECT_FALSE(uploaded->isSuccess());
    ASSERT_TRUE(uploaded->error());
    EXPECT_EQ(uploaded->error()->kind, UploadError::Kind::notConfigured);
    EXPECT_EQ(uploaded->link(), std::nullopt);

    // Unlike the closures called below, these three hold nothing until someone sets them, so a
    // caller has to test them before calling.
    EXPECT_FALSE(hub.onEditorOpened);
    EXPECT_FALSE(hub.onOCRCompleted);
    EXPECT_FALSE(hub.onMissingScreenPermission);

    // Requests that have nobody behind them yet do nothing (and must not crash).
    hub.startCapture(CaptureMode::area, std::nullopt);
    hub.startTimedCapture(3, ThenAction::save);
    hub.startOCR(OCRCaptureMode::qr);
    hub.startScreenColorPicker();
    hub.copyRecentText(QUuid::createUuid());
    hub.captureFinished(shot, std::nullopt);
    hub.openEditor(shot);
    hub.openFile(QStringLiteral("/nope.png"));
    hub.openClipboardImage();
    hub.showThumbnail(shot);
    hub.pin(QImage(), 2.0);
    hub.copy(shot);
    hub.didSave(shot, true, [](const QString&) { FAIL() << "no rename without a shell"; });
    hub.showSettings(QStringLiteral("upload"));
    hub.showUploads();
    hub.showSearch();
    hub.toggleStepsRecording();
    hub.toast(QStringLiteral("t"), std::nullopt, KivMood::error);
    hub.recordHistory(shot);
    hub.track(QStringLiteral("capture"), { { QStringLiteral("mode"), QStringLiteral("area") } });
    hub.shareLink(shot);
    hub.showSharedLinks();
}

TEST(KivTest, DefaultSaveAsyncUsesTheSaveFilledLater)
{
    Kiv hub;
    const ShotPtr shot = makeShot();
    // Set after the hub was built: the default saveAsync has to read this field when it is called,
    // not keep what was there at construction. Writing the path into the shot lets the test see
    // that the caller's own object arrived, not a copy.
    hub.save = [](const ShotPtr& s) -> std::optional<QString> {
        s->fileURL = QStringLiteral("/pictures/Vantle/Shot.png");
        return s->fileURL;
    };
    std::optional<QString> delivered;
    int calls = 0;
    hub.saveAsync(shot, [&](std::optional<QString> file) {
        ++calls;
        delivered = file;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, QStringLiteral("/pictures/Vantle/Shot.png"));
    EXPECT_EQ(shot->fileURL, delivered) << "the same shot object reached save";

    // A save replaced afterwards is what the next call uses.
    hub.save = [](const ShotPtr&) -> std::optional<QString> { return std::nullopt; };
    hub.saveAsync(shot, [&](std::optional<QString> file) { delivered = file; });
    // The path from the first call was still in this variable, so an empty value proves both that
    // the new save was used and that its completion ran.
    EXPECT_EQ(delivered, std::nullopt);
}

TEST(KivTest, ReplacedClosuresCanBePutBack)
{
    Kiv hub;
    QStringList reached;
    hub.captureFinished = [&](const ShotPtr&, std::optional<ThenAction>) { reached << "shell"; };
    // A copy, not a reference, so it still holds the "shell" closure after the field is
    // overwritten. The first call below then reaches "recorder", and the second, after the copy is
    // put back, reaches "shell".
    const auto kept = hub.captureFinished;
    hub.captureFinished = [&](const ShotPtr&, std::optional<ThenAction>) { reached << "recorder"; };
    hub.captureFinished(makeShot(), std::nullopt);
    hub.captureFinished = kept;
    hub.captureFinished(makeShot(), ThenAction::copy);
    EXPECT_EQ(reached, (QStringList { "recorder", "shell" }));

    // A running closure may replace its own field when the caller took a copy first.
    auto state = std::make_shared<int>(41);
    // Assigning to the field destroys the closure stored there, along with its captured pointer.
    // Run straight from the field, this closure would use its capture after that; run from the
    // copy taken below, it still owns one when it adds to the number.
    hub.startOCR = [&hub, state](OCRCaptureMode) {
        hub.startOCR = [](OCRCaptureMode) {};
        ++*state;
    };
    const auto startOCR = hub.startOCR;
    startOCR(OCRCaptureMode::area);
    EXPECT_EQ(*state, 42);
    // Three owners exist before the call: the local pointer, the closure in the hub and the copy.
    // Replacing the field drops the hub's, which leaves two.
    EXPECT_EQ(state.use_count(), 2) << "the replaced closure's captures were released by the hub";
}

TEST(KivTest, SharedHubIsOneObject)
{
    // Only reads the shared hub: a closure replaced on it would stay in place for tests that run
    // later in the same process.
    EXPECT_EQ(&Kiv::shared(), &Kiv::shared());
    EXPECT_TRUE(Kiv::shared().saveAsync);
}

} // namespace
