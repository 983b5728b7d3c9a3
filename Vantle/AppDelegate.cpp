#include "Vantle/AppDelegate.h"
#include "KivKit/CallIfSet.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Language/QtTranslations.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/AppearanceChoice.h"
#include "KivKit/UI/MessageBoxWidth.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/URLSchemeRouter.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"
#include "Platform/SingleInstance.h"
#include "Platform/X11Connection.h"
#include "Vantle/ActivationPolicy.h"
#include "Vantle/AfterCaptureAction.h"
#include "Vantle/HubWiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSessionManager>
#include <QWidget>

#include <utility>

namespace {

QPointer<AppDelegate>& currentDelegate()
{
    static QPointer<AppDelegate> delegate;
    return delegate;
}

} // namespace

AppDelegate::AppDelegate(ShellServices services, QObject* parent)
    : QObject(parent)
    , shell(std::move(services))
    , policy(std::make_unique<ActivationPolicy>())
    , afterCapture(std::make_unique<AfterCaptureAction>(shell))
{
    // The marker is read once and taken out of the environment, so that programs started from
    // here (a relaunched copy, a file manager) are not taken for login launches.
    startedAtLogin = qEnvironmentVariable(LaunchAtLogin::markerVariable) == QLatin1String("1");
    qunsetenv(LaunchAtLogin::markerVariable);
    if (!currentDelegate())
        currentDelegate() = this;
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::current()
{
    return currentDelegate().data();
}

QList<AppDelegate::LaunchStep> AppDelegate::launchSteps()
{
    QPointer<AppDelegate> self(this);
    const auto step = [](const char* name, std::function<bool()> run) {
        return LaunchStep { QString::fromLatin1(name), std::move(run) };
    };
    // Runs a module's operation when the module is part of the build.
    const auto call = [](const char* name, const std::function<void()>& operation) {
        return LaunchStep { QString::fromLatin1(name), [operation] {
                               if (operation)
                                   operation();
                               return true;
                           } };
    };
    return {
        step("moveToApplications",
            [this] {
                if (shell.moveToApplicationsIfNeeded && shell.moveToApplicationsIfNeeded())
                    return false;
                // This copy runs on: its icon goes into the tray now, while the rest is wired, since
                // the tray host embeds it only a while later. It answers a click once the sequence
                // has run, as everything else does; its menu comes with the status item's step.
                callIfSet(shell.dockStatusItem);
                return true;
            }),
        step("declareNotSandboxed",
            [this] {
                callIfSet(shell.setSandboxed, false);
                return true;
            }),
        step("wireHub",
            [this] {
                HubWiring::wireHub(Kiv::shared(), *this);
                return true;
            }),
        step("wireControllers",
            [this] {
                HubWiring::wireControllers(*this);
                return true;
            }),
        call("installOCRHubHooks", shell.installOCRHubHooks),
        call("installPlus", shell.installPlus),
        call("installRecentTextHooks", shell.installRecentTextHooks),
        call("installStatusItem", shell.installStatusItem),
        call("installMainMenu", shell.installMainMenu),
        step("installHotkeys",
            [this, self] {
                HotkeyCenter::shared().handler = [self](HotkeyAction action) {
                    if (self)
                        self->runHotkeyAction(action);
                };
                callIfSet(shell.registerHotkeys);
                return true;
            }),
        call("syncLaunchAtLogin", shell.syncLaunchAtLogin),
        call("startUpdateChecker", shell.startUpdateChecker),
        step("markLaunched",
            [this] {
                launched = true;
                return true;
            }),
        step("scheduleWarmups",
            [this] {
                scheduleWarmups();
                return true;
            }),
        step("recordPendingHistory",
            [this] {
                // After the first moments of the launch, which belong to the user's first capture.
                if (shell.recordPendingHistory)
                    MainQueue::afterSeconds(pendingHistoryDelaySeconds, shell.recordPendingHistory);
                return true;
            }),
        step("offerDraftRestore",
            [this] {
                if (shell.hasPendingDrafts && shell.hasPendingDrafts() && shell.offerDraftRestore)
                    MainQueue::async(shell.offerDraftRestore);
                return true;
            }),
        step("openPending",
            [this] {
                const QList<QUrl> urls = std::exchange(pendingOpen, {});
                for (const QUrl& url : urls)
                    openNow(url);
                return urls.isEmpty();
            }),
        step("onboarding",
            [this] { return !(shell.showOnboardingIfNeeded && shell.showOnboardingIfNeeded()); }),
        step("homeConditions",
            [this] {
                if (shell.showHomeSetting && !shell.showHomeSetting())
                    return false;
                return !launchedAtLogin();
            }),
        step("showHome",
            [this] {
                callIfSet(shell.showHome, std::nullopt);
                return true;
            }),
    };
}

void AppDelegate::runSteps(const QList<LaunchStep>& steps)
{
    for (const LaunchStep& step : steps) {
        if (!step.run())
            return;
    }
}

void AppDelegate::dockStatusItemEarly()
{
    // The tray host embeds the icon only a while after the dock request, and the event loop's
    // first turn waits for the session bus (the accessibility bridge): the icon goes up first.
    if (shell.moveOfferDue && shell.moveOfferDue())
        return;
    callIfSet(shell.dockStatusItem);
}

void AppDelegate::finishLaunching()
{
    MemoryRelief::configure();
    // Every window, Qt's own dialogs among them, takes the chosen appearance, before any window
    // that keeps colours starts listening to the settings.
    AppearanceChoice::follow();
    // Qt's own dialogs speak the interface language too, and message boxes are wide enough to read.
    QtTranslations::follow();
    MessageBoxWidth::follow();
    runSteps(launchSteps());
}

void AppDelegate::scheduleWarmups()
{
    QPointer<AppDelegate> self(this);
    MainQueue::afterSeconds(warmupDelaySeconds, [self] {
        if (!self)
            return;
        ShellServices& shell = self->shell;
        callIfSet(shell.editorWarmup);
        MainQueue::afterSeconds(ocrWarmupDelaySeconds, [self] {
            if (self)
                callIfSet(self->shell.ocrWarmup);
        });
        MainQueue::afterSeconds(shellWarmupDelaySeconds, [self] {
            if (!self)
                return;
            callIfSet(self->shell.shellWarmup);
            callIfSet(self->shell.scheduleMemoryTrim, memoryTrimDelaySeconds);
        });
        // The recogniser loads its models on first use: the engines the first text grab (and the
        // history's index) will read with start now, in the languages and at the level they use.
        callIfSet(shell.recognizerWarmup);
    });
}

void AppDelegate::openURLs(const QList<QUrl>& urls)
{
    // One message never floods the app: repeats go, the clipboard is read once, the count is capped.
    const QList<QUrl> limited = URLSchemeRouter::limitBatch(urls);
    if (!launched) {
        pendingOpen += limited;
        return;
    }
    // One link per turn of the event loop, the first at once: each may open a window or a toast,
    // and all of them in one turn kept the program from drawing or answering for as long as they
    // took together. A later message waits behind the links still to come, in order.
    linksToOpen += limited;
    if (!linkTurnQueued)
        openNextLink();
}

void AppDelegate::openNextLink()
{
    linkTurnQueued = false;
    if (linksToOpen.isEmpty())
        return;
    openNow(linksToOpen.takeFirst());
    // Queued once the link is handled, so that a prompt it asks keeps the next one waiting.
    if (!linksToOpen.isEmpty() && !linkTurnQueued) {
        linkTurnQueued = true;
        QPointer<AppDelegate> self(this);
        MainQueue::async([self] {
            if (self)
                self->openNextLink();
        });
    }
}

void AppDelegate::openNow(const QUrl& url)
{
    // Every request a launch made, for whoever follows the program's account (no query: a link
    // may carry a token or a search there).
    qCInfo(lcApp).noquote() << "opening"
                            << (url.isLocalFile() ? url.toLocalFile()
                                                  : url.toDisplayString(QUrl::RemoveQuery
                                                      | QUrl::RemoveFragment | QUrl::RemoveUserInfo));
    if (url.isLocalFile()) {
        callIfSet(Kiv::shared().openFile, url.toLocalFile());
    } else {
        URLSchemeRouter::handle(url);
    }
}

void AppDelegate::reopen()
{
    if (!launched)
        return;
    callIfSet(shell.showHome, std::nullopt);
}

void AppDelegate::receiveFrom(SingleInstance& instance)
{
    QPointer<SingleInstance> source(&instance);
    const auto take = [this, source] {
        if (source)
            openURLs(source->takePending());
    };
    connect(&instance, &SingleInstance::received, this, take);
    connect(&instance, &SingleInstance::reopenRequested, this, &AppDelegate::reopen);
    take();
}

void AppDelegate::flushHistory()
{
    callIfSet(shell.flushHistory);
}

bool AppDelegate::shouldTerminate()
{
    if (!launched)
        return true;
    if (shell.confirmQuit && !shell.confirmQuit())
        return false;
    flushHistory();
    return true;
}

void AppDelegate::quit()
{
    if (launched) {
        if (shell.confirmQuit && !shell.confirmQuit())
            return;
        // Decided: the windows go at once, and the history and the documents being saved are
        // finished behind them.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        // Sent now: the event loop that would send it is not run again before the process ends.
        X11Connection::sync();
        flushHistory();
    }
    QCoreApplication::quit();
}

void AppDelegate::terminateNow()
{
    finishPendingWrites();
    QCoreApplication::quit();
}

void AppDelegate::finishPendingWrites()
{
    // A view chosen in a text-grab panel still open is remembered without a write until then.
    AppSettings::shared().writeDeferred();
    if (!launched)
        return;
    // The documents a quit is saving first: their windows go before anything else is waited for.
    callIfSet(shell.finishQuitWrites);
    callIfSet(shell.recordOpenEditors);
    flushHistory();
}

void AppDelegate::commitSessionData(QSessionManager& manager)
{
    if (manager.allowsInteraction()) {
        if (!shouldTerminate())
            manager.cancel();
        manager.release();
        return;
    }
    finishPendingWrites();
}

void AppDelegate::runAfterCaptureAction(const ShotPtr& shot, std::optional<ThenAction> then)
{
    afterCapture->run(shot, then);
    // The frozen screens and the encoder's buffers go once the shot is delivered; the heap they
    // grew is given back after the last of a run of captures.
    callIfSet(shell.scheduleMemoryTrim, memoryTrimDelaySeconds);
}

void AppDelegate::runHotkeyAction(HotkeyAction action)
{
    Kiv& hub = Kiv::shared();
    switch (action) {
    case HotkeyAction::captureArea:
        return callIfSet(hub.startCapture, CaptureMode::area, std::nullopt);
    case HotkeyAction::captureFullscreen:
        return callIfSet(hub.startCapture, CaptureMode::fullscreen, std::nullopt);
    case HotkeyAction::captureWindow:
        return callIfSet(hub.startCapture, CaptureMode::window, std::nullopt);
    case HotkeyAction::captureScrolling:
        return callIfSet(hub.startCapture, CaptureMode::scrolling, std::nullopt);
    case HotkeyAction::repeatArea:
        return callIfSet(hub.startCapture, CaptureMode::repeatLast, std::nullopt);
    case HotkeyAction::ocr:
        return callIfSet(hub.startOCR, OCRCaptureMode::area);
    case HotkeyAction::openClipboard:
        return callIfSet(hub.openClipboardImage);
    case HotkeyAction::openLast: {
        // Only the newest shot counts: a missing file does not fall back to an older one.
        const QList<HistoryEntry> recent
            = shell.recentHistory ? shell.recentHistory() : QList<HistoryEntry> {};
        if (recent.isEmpty() || !recent.first().fileURL) {
            callIfSet(hub.toast,
                Lang::pick(QStringLiteral("No shots yet"), QStringLiteral("Chưa có ảnh nào")), std::nullopt,
                KivMood::error);
            return;
        }
        return callIfSet(hub.openFile, *recent.first().fileURL);
    }
    case HotkeyAction::colorPicker:
        return callIfSet(hub.startScreenColorPicker);
    case HotkeyAction::stepsRecord:
        return callIfSet(hub.toggleStepsRecording);
    case HotkeyAction::search:
        return callIfSet(hub.showSearch);
    }
}

void AppDelegate::setCountdown(std::optional<int> seconds)
{
    countdown = seconds;
    callIfSet(shell.setStatusState, countdown.has_value() || busy, countdown);
}

void AppDelegate::setBusy(bool isBusy)
{
    busy = isBusy;
    callIfSet(shell.setStatusState, countdown.has_value() || busy, countdown);
}
