/*
 * Records a guide by turning captures into numbered steps. begin() replaces the application's
 * capture handler with one that calls addStep(), and watches mouse presses so that a capture can
 * be given the click that preceded it; stop() puts the handler back and opens the list. Each added
 * step is sent to the draft on disk, which the constructor reads back in the background. The
 * recorder owns its Step objects, belongs on the main thread, and reports changes through
 * stepsChanged and recordingChanged.
 */
#include "KivPlus/Steps/StepsRecorder.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Steps/PassingToast.h"
#include "KivPlus/Steps/StepsDraft.h"
#include "KivPlus/Steps/StepsHUD.h"
#include "KivPlus/Steps/StepsRules.h"
#include "KivPlus/Steps/StepsView.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/X11ClickMonitor.h"
#include "Platform/X11Pointer.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace StepsRecorderLocal {

using PlusLang::pick;

// How long the "Recording steps" announcement stays.
constexpr double passingSeconds = 2.5;

} // namespace StepsRecorderLocal

// Connects the recorder to the real pointer, click monitor and windows. The recorder tests each
// function before calling it, so one may be left empty; without askKeep, start() goes straight to
// a new list and drops the old steps.
StepsRecorder::Services StepsRecorder::Services::standard()
{
    Services s;
    s.pointer = [] { return X11Pointer::position(); };
    s.ownWindowAt = [](const QPointF& point) {
        // topLevelAt finds only this application's widgets; a point over another program gives
        // null.
        QWidget* top = QApplication::topLevelAt(point.toPoint());
        return top && top->isVisible();
    };
    s.watchClicks = [](std::function<void()> onPress) -> std::unique_ptr<QObject> {
        return X11ClickMonitor::start(std::move(onPress));
    };
    s.openList = [] { StepsView::openWindow(); };
    s.askKeep = [](int count, std::function<void(KeepAnswer)> answer) {
        // Asked after the press that started it has returned: the menu row or the HUD that called
        // may be gone by the time the question closes.
        MainQueue::async([count, answer = std::move(answer)] { answer(StepsView::askKeep(count)); });
    };
    return s;
}

// The static is a plain pointer, so the destructor does not run at program exit; flushDraft() is
// the way to wait for pending writes.
StepsRecorder& StepsRecorder::shared()
{
    static StepsRecorder* recorder = [] {
        const QString data = AppSettings::appSupportDirectory().value_or(QDir::homePath());
        return new StepsRecorder(
            data + QStringLiteral("/StepsDraft"), KitClock::system(), Services::standard());
    }();
    return *recorder;
}

// Returns before the draft has been read: the list starts empty and restored steps arrive later
// with stepsChanged.
StepsRecorder::StepsRecorder(const QString& draftDirectory, KitClock& clock, Services services)
    : clock(clock)
    , services(std::move(services))
    , draft(std::make_unique<StepsDraft>(draftDirectory))
{
    restoreDraft();
}

StepsRecorder::~StepsRecorder()
{
    // Stopping comes first because it returns the capture handler and queues a last write, which
    // the flush then waits for.
    if (recording)
        stop();
    draft->flush();
    if (hudPanel)
        delete hudPanel.data();
}

QString StepsRecorder::draftDirectory() const
{
    return draft->directory();
}

// Takes ownership of the new list and releases steps that are no longer in it. Dropped steps stay
// valid until the event loop runs again, so code now on the stack can finish with them. The draft
// is not written here; a caller that wants the change kept calls persistDraft().
void StepsRecorder::setSteps(const QList<Step*>& steps)
{
    // A step taken out of the recorder's hands (its parent cleared) is kept by whoever did so.
    for (Step* step : std::as_const(stepList))
        if (!steps.contains(step) && step->parent() == this)
            step->deleteLater();
    for (Step* step : steps)
        step->setParent(this);
    stepList = steps;
    exported = false;
    emit stepsChanged();
    refreshHUD();
}

// Detaches the steps from their QObjects: each entry holds the shot, the click and the caption as
// it stands now, which is what a worker can use.
StepSnapshots StepsRecorder::snapshots() const
{
    StepSnapshots out;
    out.reserve(stepList.size());
    for (const Step* step : stepList)
        out.append({ step->shot, step->click, step->text() });
    return out;
}

// While recording, this takes the next capture instead of stopping; startOrStop() is the one that
// ends a recording.
void StepsRecorder::toggle()
{
    if (!recording) {
        start();
        return;
    }
    if (const auto capture = Kiv::shared().startCapture)
        capture(CaptureMode::area, std::nullopt);
}

void StepsRecorder::startOrStop()
{
    if (recording)
        stop();
    else
        start();
}

// Asks only when there are steps that have not been exported. With five such steps the question is
// asked with 5: keep continues the list, cancel changes nothing, and any other answer starts an
// empty one. The asking flag blocks a second start until the answer arrives.
void StepsRecorder::start()
{
    if (recording || asking)
        return;
    if (stepList.isEmpty() || exported || !services.askKeep)
        return begin(false);
    asking = true;
    QPointer<StepsRecorder> self(this);
    services.askKeep(static_cast<int>(stepList.size()), [self](KeepAnswer answer) {
        if (!self)
            return;
        // Cleared on cancel too, or no later start would get through. The recorder may have been
        // destroyed while the question was open, hence the check above.
        self->asking = false;
        if (answer != KeepAnswer::cancel && !self->recording)
            self->begin(answer == KeepAnswer::keep);
    });
}

// Continues the present list without asking, but not while the question from start() is open.
void StepsRecorder::recordMore()
{
    if (!recording && !asking)
        begin(true);
}

void StepsRecorder::begin(bool keep)
{
    using namespace StepsRecorderLocal;
    // Set before anything else, so a draft still being read finds a recording under way and does
    // not replace its steps.
    recording = true;
    if (keep) {
        persistDraft();
    } else {
        setSteps({});
        clearDraft();
    }
    Kiv& hub = Kiv::shared();
    // The handler found here may itself be empty, so a separate flag, not the function, tells
    // stop() that there is something to put back.
    savedFinished = hub.captureFinished;
    savedFinishedSet = true;
    QPointer<StepsRecorder> self(this);
    // The former handler is not called during a recording and the requested follow-up action is
    // ignored: a capture becomes a step and nothing else.
    hub.captureFinished = [self](const ShotPtr& shot, std::optional<ThenAction>) {
        if (self && shot)
            self->addStep(shot, true);
    };
    if (services.watchClicks) {
        monitor = services.watchClicks([self] {
            if (self)
                self->recordClick();
        });
    }
    // Reached both without a watcher and when it could not start; the recording goes on either
    // way.
    if (!monitor)
        qCWarning(lcPlus) << "steps: clicks in other programs cannot be seen; steps get no click";
    emit recordingChanged();
    const QString title = pick("Recording steps", "Đang ghi các bước");
    PlusToast::show(title,
        pick("Every capture becomes a numbered step.", "Mỗi lần chụp thành một bước có số."),
        KivMood::capturing);
    // An announcement, not work in progress: it must not sit over the HUD while recording.
    PassingToast::endAfter(title, passingSeconds);
    // Comes after the toast has been asked for, because showHUD() queues a check that looks for
    // it.
    if (services.showHUD)
        showHUD();
}

void StepsRecorder::stop()
{
    using namespace StepsRecorderLocal;
    if (!recording)
        return;
    recording = false;
    if (savedFinishedSet) {
        // Moves the saved handler back and leaves the member empty, so nothing it captured is kept
        // alive here.
        Kiv::shared().captureFinished = std::exchange(savedFinished, {});
        savedFinishedSet = false;
    }
    monitor.reset();
    if (hudPanel) {
        hudPanel->hide();
        // This may be running inside the click of the panel's own Finish button, so the panel must
        // outlast the call.
        hudPanel->deleteLater();
        hudPanel = nullptr;
    }
    emit recordingChanged();
    if (!stepList.isEmpty()) {
        persistDraft();
        if (services.openList)
            services.openList();
    } else {
        PlusToast::show(pick("No steps recorded", "Chưa ghi bước nào"), std::nullopt, KivMood::ready);
    }
}

// The shot must not be null; the capture handler and the hook in install() both check it first.
// This also works outside a recording, and only then can openWindow open the list.
void StepsRecorder::addStep(const ShotPtr& shot, bool openWindow)
{
    std::optional<QPointF> click;
    if (shot->sourceRect && lastClick) {
        // The age runs from the press to this call: a press at 100 and a step added at 103.5 give
        // 3.5. clickFits() decides from that, the captured area and the point.
        const double age = clock.now() - lastClick->time;
        if (StepsRules::clickFits(*shot->sourceRect, lastClick->point, age)) {
            click = StepsRules::clickInImage(*shot, *shot->sourceRect, lastClick->point);
            // A click is used once, so a second capture soon afterwards does not show the same
            // ring. One that does not fit is kept for a later capture.
            lastClick.reset();
        }
    }
    auto* step = new Step(shot, click, StepsRules::caption(shot->context), this);
    stepList.append(step);
    exported = false;
    emit stepsChanged();
    persistDraft();
    refreshHUD();
    if (openWindow && !recording && services.openList)
        services.openList();
}

// Remembers only the newest press. When the position is unknown or the press hit one of our own
// windows, the earlier click stays, so dragging out a capture area does not erase the click made
// just before it.
void StepsRecorder::recordClick()
{
    if (!services.pointer)
        return;
    const std::optional<QPointF> point = services.pointer();
    if (!point)
        return;
    // A press on our own windows (the capture overlay's drag, the HUD's Finish) is not a click in
    // the program being documented.
    if (services.ownWindowAt && services.ownWindowAt(*point))
        return;
    lastClick = Click { *point, clock.now() };
}

std::optional<QPointF> StepsRecorder::lastClickPoint() const
{
    return lastClick ? std::optional<QPointF>(lastClick->point) : std::nullopt;
}

void StepsRecorder::showHUD()
{
    // The queued check and the timer below both have the panel as their context, so neither runs
    // once stop() has deleted it.
    auto* panel = new HUDPanel(new StepsHUD(*this), HUDPanel::statusBarLevel, false);
    panel->placeBottomRight(20);
    panel->show();
    panel->raise();
    hudPanel = panel;
    // While the announcement passes, the HUD stands above it, then takes its place in the corner.
    // Toasts come up from the queue: this looks once the one asked for just before is on screen.
    QMetaObject::invokeMethod(
        panel,
        [panel] {
            const HUDPanel* toast = ToastCenter::shared().panel();
            if (!toast || !toast->isVisible() || !toast->geometry().intersects(panel->geometry()))
                return;
            // Leaves a gap of 10 above the toast: with its top at 900 and a bar 40 high, the bar
            // moves to y = 850.
            panel->move(panel->x(), toast->geometry().top() - 10 - panel->height());
            QTimer::singleShot(static_cast<int>(StepsRecorderLocal::passingSeconds * 1000), panel,
                [panel] { panel->placeBottomRight(20); });
        },
        Qt::QueuedConnection);
}

void StepsRecorder::refreshHUD()
{
    if (!hudPanel)
        return;
    // The count gains digits to the left: the right edge stays where it was.
    const int right = hudPanel->geometry().right();
    if (auto* view = qobject_cast<StepsHUD*>(hudPanel->content()))
        view->refresh();
    hudPanel->fitToContent();
    // QRect::right() is x + width − 1, hence the + 1: with right at 1899 and a new width of 300, x
    // becomes 1600. The edge has to be read before the refit changes the width.
    hudPanel->move(right - hudPanel->width() + 1, hudPanel->y());
}

QString StepsRecorder::hudHint()
{
    const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(HotkeyAction::stepsRecord);
    // Without an assigned shortcut a dash stands in its place.
    const QString keys = combo ? combo->displayString() : QStringLiteral("\u2014");
    return Lang::pick(
        QStringLiteral("· %1 capture next step").arg(keys), QStringLiteral("· %1 chụp bước tiếp").arg(keys));
}

void StepsRecorder::persistDraft()
{
    draft->persist(snapshots());
}

void StepsRecorder::clearDraft()
{
    draft->clear();
}

void StepsRecorder::flushDraft()
{
    draft->flush();
}

void StepsRecorder::restoreDraft()
{
    // Read and decoded on a worker: the draft's pictures take a while, and the folder may hold
    // anything by now. The steps come back unless a recording began meanwhile.
    const QPointer<StepsRecorder> self(this);
    // The worker gets its own copy of the path and uses the static reader, so it never touches the
    // recorder or its draft, either of which may be gone by then. self is looked at only back on
    // the main thread.
    GlobalQueue::async([self, directory = draft->directory()] {
        QList<StepsDraft::Restored> read = StepsDraft::restoreFrom(directory);
        MainQueue::async([self, read = std::move(read)] {
            if (!self || read.isEmpty() || self->recording || !self->stepList.isEmpty())
                return;
            QList<Step*> restored;
            for (const StepsDraft::Restored& entry : read) {
                // A restored entry carries no capture time, so the shot gets the present one.
                auto shot = std::make_shared<Shot>(
                    entry.image, entry.scale, QDateTime::currentDateTime(), entry.context);
                restored.append(new Step(shot, entry.click, entry.text, self));
            }
            // Set directly instead of through setSteps(): the list was just found empty, so
            // nothing has to be released, and the new steps already have the recorder as parent.
            self->stepList = restored;
            emit self->stepsChanged();
        });
    });
}

// Fills the hooks through which other code reaches the recorder. They look it up when called, so
// installing them neither creates it nor starts reading the draft; the first call does.
void StepsRecorder::install()
{
    PlusTools& tools = PlusTools::shared();
    tools.stepsRecording = [] { return StepsRecorder::shared().isRecording(); };
    tools.stepCount = [] { return static_cast<int>(StepsRecorder::shared().steps().size()); };
    tools.startSteps = [] { StepsRecorder::shared().start(); };
    tools.stopSteps = [] { StepsRecorder::shared().stop(); };
    tools.toggleSteps = [] { StepsRecorder::shared().toggle(); };
    tools.addStep = [](const ShotPtr& shot, bool openList) {
        if (shot)
            StepsRecorder::shared().addStep(shot, openList);
    };
}
