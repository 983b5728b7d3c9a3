/*
 * Drives the onboarding steps: a model holds the step and its flags, while the window and its view
 * are built at the first show and reused afterwards. Events come from the hub hooks, the view's
 * actions and delayed tasks, and step changes go through goToStep, which drops a pending advance,
 * rereads the permission and sets the capture exclusion. An accepted close ends in
 * windowWillClose, which stops the polling and records completion. The callbacks given to the hub
 * and the view hold a QPointer to the controller, so that they do nothing once it is gone.
 */
#include "KivShell/Onboarding/WelcomeWindowController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "KivShell/Onboarding/WelcomeText.h"
#include "KivShell/Onboarding/WelcomeView.h"
#include "KivShell/Onboarding/WelcomeWindow.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowPresenter.h"
#include "Platform/X11OwnWindows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

WelcomeWindowController& WelcomeWindowController::shared()
{
    // Never deleted, so that no destructor touches widgets after the application object has gone.
    static WelcomeWindowController* const controller = new WelcomeWindowController(Services::standard());
    return *controller;
}

WelcomeWindowController::WelcomeWindowController(Services services, QObject* parent)
    : QObject(parent)
    , s(std::move(services))
{
    // The model gets its own copies of these three entries; replacing them in services()
    // afterwards does not reach it.
    WelcomeModel::Sources sources;
    sources.granted = s.granted;
    sources.shortcut = s.shortcut;
    sources.clock = s.clock;
    welcomeModel = std::make_unique<WelcomeModel>(std::move(sources));
}

WelcomeWindowController::~WelcomeWindowController()
{
    advanceWork.cancel();
    // The window has no parent, so nothing else deletes it. It goes here, while the model its view
    // was built on still exists; a null pointer is harmless to delete.
    delete welcomeWindow.data();
}

UserDefaults& WelcomeWindowController::defaults() const
{
    return s.defaults ? *s.defaults : UserDefaults::standard();
}

KitClock& WelcomeWindowController::clock() const
{
    return s.clock ? *s.clock : KitClock::system();
}

QWidget* WelcomeWindowController::window() const
{
    return welcomeWindow.data();
}

bool WelcomeWindowController::isShowing() const
{
    return welcomeWindow && welcomeWindow->isVisible();
}

void WelcomeWindowController::show(int step)
{
    installHooks();
    suppressCloseHint = false;
    WelcomeModel& m = *welcomeModel;
    // A done flag left from an earlier run would make editorOpened or ocrCompleted ignore the
    // capture or text grab of this one.
    m.setAsked(false);
    m.setCaptureDone(false);
    m.setOCRDone(false);
    m.setOCRResultText(QString());
    m.refreshShortcuts();
    if (!welcomeWindow)
        createWindow();
    // Comes after createWindow, because the capture exclusion is set on the window's native
    // handle.
    goToStep(step);
    m.startPolling();
    activate();
}

void WelcomeWindowController::activate()
{
    if (welcomeWindow)
        WindowPresenter::present(welcomeWindow);
}

void WelcomeWindowController::createWindow()
{
    auto* window = new WelcomeWindow;
    window->setObjectName(windowName);
    // Stored before applyAppearance, which returns early while this pointer is null. The view is
    // still null at that point, so no rebuild is scheduled.
    welcomeWindow = window;
    // The scheme first: the view resolves its colours against the window it is built in.
    applyAppearance();
    QPointer<WelcomeWindowController> self(this);
    WelcomeView::Actions actions;
    actions.onSelectStep = [self](int step) {
        if (self)
            self->goToStep(step);
    };
    actions.finish = [self] {
        if (self)
            self->finish();
    };
    actions.relaunch = [self] {
        if (self)
            self->relaunchApp();
    };
    // A missing service counts as "not granted", the same answer as from a controller that is
    // gone.
    actions.requestScreenCapture
        = [self] { return self && self->s.requestScreenCapture && self->s.requestScreenCapture(); };
    actions.privacyPage = [self]() -> std::optional<QUrl> {
        return self && self->s.privacyPage ? self->s.privacyPage() : std::nullopt;
    };
    actions.openPage = [self](const QUrl& url) { return self && self->s.openPage && self->s.openPage(url); };
    // Copied as it stands now, while the actions above look their service up at each call.
    actions.setLaunchAtLogin = s.setLaunchAtLogin;
    welcomeView = new WelcomeView(*welcomeModel, std::move(actions), AppSettings::shared(), window);
    window->setView(welcomeView);
    window->willClose = [self] {
        if (self)
            self->windowWillClose();
    };
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out panels and docks. With an area of 1920 × 1040 at the
        // origin the centre is (959, 519), so a window of 640 × 600 goes to (639, 219).
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    // The native window exists from now on, so that the capture exclusion can be set on it.
    window->winId();
}

void WelcomeWindowController::applyAppearance()
{
    if (!welcomeWindow)
        return;
    Appearance::setScheme(welcomeWindow, nsAppearance(AppSettings::shared().editorAppearance()));
    // Texts take their colours when they are built.
    if (welcomeView)
        welcomeView->scheduleRebuild();
}

void WelcomeWindowController::goToStep(int step)
{
    // Without this, a user who leaves step 2 and returns to it within the delay would pass the
    // step check in scheduleAdvance and be moved on by the old task.
    advanceWork.cancel();
    advanceWork = {};
    WelcomeModel& m = *welcomeModel;
    // Steps outside the range are accepted and pulled to the nearest end: -1 becomes 0.
    m.setStep(std::clamp(step, 0, WelcomeModel::lastStep));
    m.setGranted(m.readGranted());
    // Out of every capture, except on the sample card's step: the user's text grab must see it.
    if (welcomeWindow)
        X11OwnWindows::setExcludedFromCapture(welcomeWindow->windowHandle(), m.step() != 3);
}

void WelcomeWindowController::scheduleAdvance(int from, int to, double delay)
{
    // One advance can wait at a time; a new one replaces the old.
    advanceWork.cancel();
    QPointer<WelcomeWindowController> self(this);
    advanceWork = clock().after(delay, [self, from, to] {
        if (!self || !self->isShowing() || self->welcomeModel->step() != from)
            return;
        self->goToStep(to);
    });
}

bool WelcomeWindowController::editorOpened()
{
    WelcomeModel& m = *welcomeModel;
    // A second editor opened during the 0.9 second wait finds captureDone set: it gets false and
    // does not start the delay again.
    if (!isShowing() || m.step() != 2 || m.captureDone())
        return false;
    m.setCaptureDone(true);
    scheduleAdvance(2, 3, captureAdvanceSeconds);
    return true;
}

void WelcomeWindowController::ocrCompleted(const QString& text)
{
    WelcomeModel& m = *welcomeModel;
    if (!isShowing() || m.step() != 3 || m.ocrDone())
        return;
    // The text goes in before the done flag, so that it is there once the step counts as done.
    m.setOCRResultText(WelcomeText::shortenGrab(text));
    m.setOCRDone(true);
    scheduleAdvance(3, 4, ocrAdvanceSeconds);
}

bool WelcomeWindowController::missingScreenPermission()
{
    WelcomeModel& m = *welcomeModel;
    // Only the two steps that need a capture lead back to the permission step; on the others the
    // event is not taken.
    if (!isShowing() || (m.step() != 2 && m.step() != 3))
        return false;
    m.setGranted(m.readGranted());
    goToStep(1);
    activate();
    return true;
}

bool WelcomeWindowController::showIfNeeded()
{
    installHooks();
    UserDefaults& store = defaults();
    // Missing keys count as false. An empty store therefore opens step 0, and a store with only
    // the done key opens step 1 while the permission is missing.
    if (store.boolValue(doneKey).value_or(false)) {
        if (welcomeModel->readGranted())
            return false;
        if (store.boolValue(permissionSkippedKey).value_or(false))
            return false;
        show(1);
        return true;
    }
    show(0);
    return true;
}

void WelcomeWindowController::finish()
{
    UserDefaults& store = defaults();
    store.setBool(doneKey, true);
    // Stops later launches from opening step 1 again. Closing by the title bar does not write this
    // key, so in that case step 1 does come back while the permission is missing.
    if (!welcomeModel->readGranted())
        store.setBool(permissionSkippedKey, true);
    if (welcomeWindow)
        welcomeWindow->close();
}

void WelcomeWindowController::windowWillClose()
{
    advanceWork.cancel();
    advanceWork = {};
    welcomeModel->stopPolling();
    // Closing by the title bar counts as completion too, so the next launch no longer starts at
    // step 0.
    defaults().setBool(doneKey, true);
    if (!suppressCloseHint && s.showHint)
        s.showHint(hintSeconds);
    suppressCloseHint = false;
}

void WelcomeWindowController::relaunchApp()
{
    // Open editors may still ask about unsaved work; a cancel there keeps everything as it is.
    if (s.mayQuit && !s.mayQuit())
        return;
    // Set before the quit, so that a window closing on the way out shows no hint. When the helper
    // does not start the program stays, and the flag is taken back so that a later close shows the
    // hint again.
    suppressCloseHint = true;
    if (!s.startRelaunch || !s.startRelaunch()) {
        suppressCloseHint = false;
        if (s.reportRelaunchFailure)
            s.reportRelaunchFailure();
        return;
    }
    if (s.quit)
        s.quit();
}

void WelcomeWindowController::installHooks()
{
    // Both show and showIfNeeded call this; without the check the observers would be added again
    // each time.
    if (hooksInstalled)
        return;
    hooksInstalled = true;
    Kiv& hub = s.hub ? *s.hub : Kiv::shared();
    QPointer<WelcomeWindowController> self(this);
    hub.onEditorOpened = [self] { return self && self->editorOpened(); };
    hub.onOCRCompleted = [self](const QString& text) {
        if (self)
            self->ocrCompleted(text);
    };
    hub.onMissingScreenPermission = [self] { return self && self->missingScreenPermission(); };

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(KivHotkeysDidChange, this, [self](const QVariant&) {
        if (self)
            self->welcomeModel->refreshShortcuts();
    });
    center.observe(KivSettingsDidChange, this, [self](const QVariant&) {
        if (self)
            self->applyAppearance();
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { suppressCloseHint = true; });
}
