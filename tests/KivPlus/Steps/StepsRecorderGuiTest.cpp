// The recorder's road: it takes the hub's capture hook over while it records and hands it back,
// gives each remembered click to one step only, asks for the next area from the same shortcut, and
// keeps the HUD's right edge where it was as the count grows.
#include "KivPlus/Steps/StepsRecorder.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Steps/StepsHUD.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace StepsRecorderGuiTestLocal {

// The default is a 400 × 300 point area at (100, 100), taken at scale 2, hence 800 × 600 pixels. A
// click at desktop point p lands at 2 × (p − (100, 100)) in the image.
ShotPtr windowShot(QRectF source = { 100, 100, 400, 300 }, ShotContext context = {})
{
    QImage image(QSize(800, 600), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return std::make_shared<Shot>(image, 2.0, QDateTime::currentDateTime(), context, source);
}

// Stands in for everything around the recorder: time, pointer, mouse presses, the keep-or-discard
// question and the hub's hooks. The callbacks write into these members, so a test acts by changing
// a member or calling press or answer, and then reads what was recorded.
struct StepsRecording : ::testing::Test {
    QTemporaryDir data;
    ManualClock clock;
    QPointF pointer { 150, 150 };
    bool ownWindow = false;
    int monitors = 0;
    int listOpened = 0;
    QStringList toasts;
    QList<CaptureMode> captures;
    QStringList delivered;
    std::function<void()> press;
    QList<int> asked;
    std::function<void(StepsRecorder::KeepAnswer)> answer;
    std::unique_ptr<StepsRecorder> recorder;

    void SetUp() override
    {
        Kiv& hub = Kiv::shared();
        hub.toast = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
        hub.startCapture = [this](CaptureMode mode, std::optional<ThenAction>) { captures << mode; };
        // This is the hub's own hook, which the recorder replaces while recording and must
        // restore. "editor" enters the list only when a capture gets past the recorder.
        hub.captureFinished = [this](const ShotPtr&, std::optional<ThenAction>) { delivered << "editor"; };
        recorder = make(true);
    }
    void TearDown() override
    {
        recorder.reset();
        // The hub outlives the fixture and these callbacks capture it, so leaving them in place
        // would let a later test call into a destroyed object.
        Kiv::shared().captureFinished = {};
        Kiv::shared().toast = {};
        Kiv::shared().startCapture = {};
    }
    // Every recorder made here uses the same draft folder, which is how a second one can restore
    // what the first one saved. Without asks the askKeep service stays empty, and start() then
    // drops old steps without a question.
    std::unique_ptr<StepsRecorder> make(bool hud, bool asks = false)
    {
        StepsRecorder::Services services;
        // Reads the member at the moment of the call, so a test has to move the pointer before it
        // calls press().
        services.pointer = [this] { return std::optional<QPointF>(pointer); };
        services.ownWindowAt = [this](const QPointF&) { return ownWindow; };
        // Keeps the callback so that a test can play the mouse itself. The returned object is the
        // handle of the watch and belongs to the recorder.
        services.watchClicks = [this](std::function<void()> onPress) {
            ++monitors;
            press = onPress;
            return std::make_unique<QObject>();
        };
        services.openList = [this] { ++listOpened; };
        services.showHUD = hud;
        if (asks) {
            // Only stores the reply function. The question stays open until the test calls answer,
            // just as a dialog would stay open, and the checks in between depend on that.
            services.askKeep = [this](int count, std::function<void(StepsRecorder::KeepAnswer)> reply) {
                asked << count;
                answer = std::move(reply);
            };
        }
        return std::make_unique<StepsRecorder>(data.path() + QStringLiteral("/StepsDraft"), clock, services);
    }
    void finish(const ShotPtr& shot)
    {
        // Copies the hook before calling it, so the callable stays alive even if the call leads to
        // the hub's hook being replaced. It goes to whoever holds the hook now: the recorder while
        // recording, the fixture otherwise.
        const auto hook = Kiv::shared().captureFinished;
        hook(shot, ThenAction::editor);
    }
};

} // namespace StepsRecorderGuiTestLocal

using namespace StepsRecorderGuiTestLocal;

TEST_F(StepsRecording, RecordingTakesCapturesAsStepsAndGivesTheHookBack)
{
    recorder->toggle();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(captures.isEmpty()) << "the first press only starts";
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Recording steps") });
    ASSERT_TRUE(recorder->hud());

    recorder->toggle();
    EXPECT_EQ(captures, QList<CaptureMode> { CaptureMode::area }) << "each further press captures";

    finish(windowShot());
    finish(windowShot());
    EXPECT_EQ(recorder->steps().size(), 2);
    EXPECT_TRUE(delivered.isEmpty()) << "no editor, no after-capture action while recording";
    EXPECT_EQ(listOpened, 0);

    recorder->start(); // already recording: nothing changes
    EXPECT_EQ(recorder->steps().size(), 2);

    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->hud());
    EXPECT_EQ(listOpened, 1);
    finish(windowShot());
    EXPECT_EQ(delivered, QStringList { "editor" }) << "the hub's own hook is back";
    EXPECT_EQ(recorder->steps().size(), 2);

    recorder->stop(); // idle: nothing changes
    EXPECT_EQ(listOpened, 1);
}

TEST_F(StepsRecording, StoppingWithoutStepsOpensNothingAndSaysSo)
{
    // start() has already shown a toast of its own, so the check below looks at the last one and
    // not at the whole list.
    recorder->start();
    recorder->stop();
    EXPECT_EQ(listOpened, 0);
    EXPECT_EQ(toasts.last(), QStringLiteral("No steps recorded"));
}

TEST_F(StepsRecording, OneClickServesOneStepAndOwnWindowsAreIgnored)
{
    recorder->start();
    // Recording is what hands over the press callback. Calling an empty std::function would throw,
    // so the test stops here if none arrived.
    ASSERT_TRUE(press);
    ownWindow = true;
    pointer = { 300, 200 };
    press();
    EXPECT_FALSE(recorder->lastClickPoint()) << "a press over our overlay or HUD is no click";

    ownWindow = false;
    press();
    // A click has to be less than 30 seconds old. 29.9 is still accepted, while the round further
    // down waits exactly 30.0 and is refused.
    clock.advance(29.9);
    finish(windowShot());
    finish(windowShot());
    ASSERT_EQ(recorder->steps().size(), 2);
    ASSERT_TRUE(recorder->steps().at(0)->click);
    EXPECT_EQ(*recorder->steps().at(0)->click, QPointF(400, 200)); // 2 × (300 − 100, 200 − 100)
    EXPECT_FALSE(recorder->steps().at(1)->click) << "the click went to the first step";

    pointer = { 150, 150 };
    press();
    clock.advance(30.0);
    finish(windowShot());
    EXPECT_FALSE(recorder->steps().at(2)->click);
    EXPECT_TRUE(recorder->lastClickPoint()) << "a click too old stays stored";
    finish(windowShot({ 0, 0, 50, 50 }));
    EXPECT_TRUE(recorder->lastClickPoint()) << "a click outside the shot stays stored";
}

TEST_F(StepsRecording, AddingAStepWhileIdleOpensTheListAndStartEmptiesIt)
{
    ShotContext context;
    context.appName = QStringLiteral("Firefox");
    recorder->addStep(windowShot({ 0, 0, 400, 300 }, context), true);
    EXPECT_EQ(listOpened, 1);
    // The context has an app name but no window title, so the starting caption is the app name
    // alone.
    EXPECT_EQ(recorder->steps().at(0)->text(), QStringLiteral("Firefox"));
    recorder->start();
    EXPECT_TRUE(recorder->steps().isEmpty());
    // The draft is handled away from the main thread, so the folder can only be judged once the
    // pending work has been flushed.
    recorder->flushDraft();
    EXPECT_FALSE(QFileInfo::exists(recorder->draftDirectory())) << "a new recording deletes the draft";
}

TEST_F(StepsRecording, ANewRecordingAsksBeforeDroppingStepsNotExported)
{
    using Answer = StepsRecorder::KeepAnswer;
    // From here on the recorder can ask, and it has no HUD. The new one is built before the old
    // one is destroyed, and both point at the same draft folder.
    recorder = make(false, true);
    recorder->addStep(windowShot(), false);
    recorder->addStep(windowShot(), false);

    recorder->start();
    ASSERT_EQ(asked, QList<int> { 2 });
    EXPECT_FALSE(recorder->isRecording()) << "nothing starts before the answer";
    // The first question is still unanswered, so this call must neither ask again nor begin
    // recording.
    recorder->start();
    EXPECT_EQ(asked.size(), 1) << "one question at a time";
    answer(Answer::cancel);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->steps().size(), 2);

    recorder->start();
    answer(Answer::keep);
    ASSERT_TRUE(recorder->isRecording());
    finish(windowShot());
    EXPECT_EQ(recorder->steps().size(), 3) << "kept steps, the new one after them";
    recorder->stop();
    recorder->flushDraft();
    // A separate recorder on the same folder shows what is really on disk, not just what the first
    // one holds in memory.
    const std::unique_ptr<StepsRecorder> reopened = make(false);
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return reopened->steps().size() == 3; }, std::chrono::seconds(30)))
        << "the kept list is the draft";

    recorder->start();
    // The question carries the current number of steps: two kept ones and the one captured since
    // make 3. It is also the third question so far, which the counts below build on.
    EXPECT_EQ(asked.last(), 3);
    answer(Answer::discard);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorder->steps().isEmpty());
    recorder->stop();

    // Written out, the list goes with the next recording unasked; a step added after the export
    // makes it worth asking again.
    recorder->addStep(windowShot(), false);
    recorder->markExported();
    recorder->start();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorder->steps().isEmpty());
    recorder->stop();
    recorder->addStep(windowShot(), false);
    recorder->markExported();
    // One step added after markExported() is enough to make the whole list count as not exported.
    recorder->addStep(windowShot(), false);
    recorder->start();
    EXPECT_EQ(asked.size(), 4);

    // "Record more" keeps the list by its own choice: no question.
    answer(Answer::cancel);
    recorder->recordMore();
    EXPECT_EQ(asked.size(), 4);
    EXPECT_TRUE(recorder->isRecording());
    // Both steps survive, the exported one and the one added after it, because recordMore() never
    // clears the list.
    EXPECT_EQ(recorder->steps().size(), 2);
}

TEST_F(StepsRecording, TheAnnouncementNeverCoversTheHud)
{
    // Uses the real toast window in place of the recording stub, since its position is what
    // matters. Five seconds keep it on screen until the rectangles have been compared.
    Kiv::shared().toast = [](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        ToastCenter::shared().show(title, subtitle, mood, 5.0);
    };
    recorder->start();
    // Work queued by start() has to run before either window can be measured.
    TestSupport::drainMainQueue();
    QCoreApplication::processEvents();
    HUDPanel* toast = ToastCenter::shared().panel();
    ASSERT_TRUE(toast);
    ASSERT_TRUE(recorder->hud());
    EXPECT_FALSE(toast->geometry().intersects(recorder->hud()->geometry()));
    // The toast centre is shared, so an open toast would otherwise stay up into the next test.
    ToastCenter::shared().dismiss();
}

TEST_F(StepsRecording, AStopPersistsAndANewRecorderRestoresTheSteps)
{
    recorder->start();
    finish(windowShot());
    recorder->steps().at(0)->setText(QStringLiteral("Open the menu"));
    recorder->stop();
    // The second recorder reads the files as soon as it exists, so the first one must have
    // finished writing them.
    recorder->flushDraft();
    const std::unique_ptr<StepsRecorder> next = make(false);
    // Read on a worker: the steps come back shortly after.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return next->steps().size() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(next->steps().at(0)->text(), QStringLiteral("Open the menu"));
    EXPECT_FALSE(next->isRecording());
    // The place on the desktop is not restored, and the step gets a new id as well. Code that
    // matches steps across a restart can rely on neither.
    EXPECT_FALSE(next->steps().at(0)->shot->sourceRect);
    EXPECT_NE(next->steps().at(0)->id, recorder->steps().at(0)->id);
}

TEST_F(StepsRecording, HudCountsAndGrowsToTheLeft)
{
    recorder->start();
    HUDPanel* panel = recorder->hud();
    ASSERT_TRUE(panel);
    auto* view = qobject_cast<StepsHUD*>(panel->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->countText(), QStringLiteral("Recording · 0 steps"));
    EXPECT_TRUE(view->hintText().endsWith(QStringLiteral(" capture next step")));
    EXPECT_EQ(panel->height(), 40);
    // Both values are taken at "0 steps". Ten captures add a digit to the text, so the panel has
    // to widen, and with the right edge fixed only the left one can move.
    const int right = panel->geometry().right();
    const int width = panel->width();
    for (int i = 0; i < 10; ++i)
        finish(windowShot());
    EXPECT_EQ(view->countText(), QStringLiteral("Recording · 10 steps"));
    EXPECT_GT(panel->width(), width);
    EXPECT_EQ(panel->geometry().right(), right);

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(view->countText(), QStringLiteral("Đang ghi · 10 bước"));
    EXPECT_TRUE(view->hintText().endsWith(QStringLiteral(" chụp bước tiếp")));
    // TearDown of this fixture does not touch the language, so the test puts English back itself.
    Lang::shared().setCurrent(AppLanguage::en);

    view->finishButton()->click();
    EXPECT_FALSE(recorder->isRecording());
}
