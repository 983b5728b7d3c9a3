// Keeping the capture path warm, the hotkey-clash notice and the auto-scroll permission prompt.
#include "KivCapture/CaptureController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/Log.h"

// Refreshes the engine's content first, then schedules the overlay's own steps through the clock.
// A forced call always asks for a full warm, while an unforced one leaves the decision to the
// engine, which compares the age of its content with staleAge.
void CaptureController::rewarm(bool force, bool followUp)
{
    if (isBusy())
        return;
    if (force)
        services.engine->warm(true);
    else
        services.engine->rewarmIfStale(staleAge);

    // Becomes null once the controller is destroyed, so a delayed step that fires afterwards does
    // nothing.
    QPointer<CaptureController> self(this);
    if (followUp) {
        services.clock->after(followUpDelay, [self] {
            // Busy is tested again here because a capture may have started during the delay.
            if (self && !self->isBusy())
                self->overlayHost().showGhost(ghostAge);
        });
    }
    const double now = services.clock->now();
    // A forced call skips the spacing but still records its time, so unforced calls right after it
    // leave the overlay alone.
    if (force || now - lastRewarm > rewarmSpacing) {
        lastRewarm = now;
        services.clock->after(0, [self] {
            if (self)
                self->overlayHost().rewarm();
        });
    }
}

void CaptureController::workspaceChanged(WorkspaceEvent event)
{
    // Waking up forces a warm-up; switching application or workspace only refreshes stale content.
    const bool force = event != WorkspaceEvent::applicationActivated && event != WorkspaceEvent::spaceChanged;
    rewarm(force, true);
    // Runs even when rewarm returned early because a capture is busy.
    if (event == WorkspaceEvent::applicationActivated && services.prefetchAppVersion)
        services.prefetchAppVersion();
}

void CaptureController::ownWindowChanged(QObject* window)
{
    if (isBusy() || !window)
        return;
    // Changes to the overlay's own windows must not trigger a refresh of the content.
    if (overlayHost().isOverlayWindow(window))
        return;
    QPointer<CaptureController> self(this);
    services.clock->after(ownWindowSettleDelay, [self] {
        // A threshold of 0 means that content of any age counts as stale, so a refresh follows
        // whenever screen capture is granted.
        if (self && !self->isBusy())
            self->services.engine->rewarmIfStale(0);
    });
}

void CaptureController::keepWarmTick()
{
    rewarm(false, false);
}

void CaptureController::applicationBecameActive()
{
    // The overlay activates the application itself: no warm-up may run on the capture's way.
    if (isBusy())
        return;
    // Unforced, so the content is fetched whatever its age, but the throw-away image is taken only
    // if the engine has not been warmed yet.
    services.engine->warm(false);
}

void CaptureController::noteFocusTaken(const QString& identifier)
{
    clash.noteFocusTaken(identifier);
}

void CaptureController::reportClash()
{
    const std::optional<QString> name = clash.takeReport();
    if (!name)
        return;
    qCInfo(lcCapture, "hotkey clash with %s", qUtf8Printable(*name));
    QPointer<CaptureController> self(this);
    // The name is copied into the delayed step, since the notice appears after this method has
    // returned.
    const QString tool = *name;
    services.clock->after(HotkeyClashNotice::toastDelaySeconds, [self, tool] {
        if (!self || !self->services.showToast)
            return;
        // The callback is looked up when the delay ends and then copied, so the toast adapter
        // below does not need the controller.
        const auto show = self->services.showToast;
        HotkeyClashNotice::showToast(
            tool,
            [show](const QString& title, const QString& subtitle, double duration, const QString& actionTitle,
                std::function<void()> action) {
                show(title, subtitle, KivMood::error, duration, actionTitle, std::move(action));
            },
            [] {
                // Read when the user presses the action, so it uses the settings callback
                // installed at that moment.
                const auto settings = Kiv::shared().showSettings;
                if (settings)
                    settings(QStringLiteral("shortcut"));
            });
    });
}

// Returns true when the scrolling capture may go on, either automatically or by hand. Both other
// answers return false, and the user has to start the capture again.
bool CaptureController::confirmAutoScroll()
{
    if (Distribution::isSandboxed() || ScreenPermission::canPaste())
        return true;
    // Without a prompt callback the answer counts as cancel, so the deactivation rule is applied
    // as well.
    const AutoScrollPrompt::Answer answer
        = services.askAutoScroll ? services.askAutoScroll() : AutoScrollPrompt::Answer::cancel;
    switch (answer) {
    case AutoScrollPrompt::Answer::openSettings:
        ScreenPermission::openAccessibilitySettings();
        startPermissionWatch();
        return false;
    case AutoScrollPrompt::Answer::scrollByHand:
        return true;
    case AutoScrollPrompt::Answer::cancel:
        applyDeactivationRule();
        return false;
    }
    return false;
}

void CaptureController::startPermissionWatch()
{
    // Cancels an earlier watch so that two chains of ticks never run side by side.
    if (permissionWatch)
        permissionWatch->cancel();
    permissionWatch.reset();
    // Shared by the successive ticks, each of which passes the same counter on to the next.
    auto counter = std::make_shared<int>(permissionWatchTicks);
    QPointer<CaptureController> self(this);
    permissionWatch = services.clock->after(1.0, [self, counter] {
        if (self)
            self->permissionWatchTick(counter);
    });
}

// Counts down before testing: a counter of 3 allows ticks at about 1, 2 and 3 seconds, and the
// third leaves 0 and ends the watch. The permission is tested before the count, so a grant seen on
// the last tick is still announced.
void CaptureController::permissionWatchTick(const std::shared_ptr<int>& counter)
{
    --*counter;
    if (ScreenPermission::canPaste()) {
        permissionWatch.reset();
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(Lang::pick(QStringLiteral("Auto scrolling is on"), QStringLiteral("Đã bật tự cuộn")),
                Lang::pick(QStringLiteral("Start the scrolling capture again."),
                    QStringLiteral("Hãy chụp cuộn lại.")),
                KivMood::saved);
        return;
    }
    if (*counter <= 0) {
        permissionWatch.reset();
        return;
    }
    QPointer<CaptureController> self(this);
    permissionWatch = services.clock->after(1.0, [self, counter] {
        if (self)
            self->permissionWatchTick(counter);
    });
}
