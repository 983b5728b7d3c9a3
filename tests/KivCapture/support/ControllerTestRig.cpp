/*
 * Runs a real CaptureController against doubles and writes what it does into one ordered list of
 * text calls that tests compare. The rig feeds a fixed two-display content through a gated screen
 * source into a real engine, and hands the controller services that read the rig's members at call
 * time, so a test can change them after construction. Hooks on the shared Kiv hub are replaced for
 * the rig's lifetime and put back at its end. Captures and scrolling may finish later, so tests
 * call the settle methods before they check results. A separate recorder collects the capture log
 * through Qt's process-wide message handler.
 */
#include "ControllerTestRig.h"

#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <thread>

// ---- GatedScreenSource -----------------------------------------------------------------------------

std::vector<QImage> GatedScreenSource::capture(const std::vector<CaptureRequest>& requests)
{
    bool fail = false;
    {
        // The flag is copied after the wait, so a failure set while the gate is held still applies
        // to the waiting capture. The lock is gone before the images are made, so hold() and
        // release() do not block on that work.
        std::unique_lock lock(gateMutex);
        gateChanged.wait(lock, [this] { return !held; });
        fail = displaysFail;
    }
    std::vector<QImage> images = EngineScreenSourceDouble::capture(requests);
    // Images match requests by index, so a failed display becomes a null image in its own slot and
    // window captures in the same batch stay intact.
    for (size_t i = 0; i < images.size(); ++i) {
        if (fail && requests[i].filter.kind == CaptureFilter::Kind::display)
            images[i] = QImage();
    }
    return images;
}

// Stops captures that reach the gate from now on; one that has already passed it runs to its end.
void GatedScreenSource::hold()
{
    std::lock_guard lock(gateMutex);
    held = true;
}

void GatedScreenSource::release()
{
    {
        std::lock_guard lock(gateMutex);
        held = false;
    }
    // Notified after the lock is dropped, so woken captures can take it at once; all of them wait
    // on the same flag.
    gateChanged.notify_all();
}

void GatedScreenSource::setDisplaysFail(bool fail)
{
    std::lock_guard lock(gateMutex);
    displaysFail = fail;
}

// ---- OverlayDouble ---------------------------------------------------------------------------------

void OverlayDouble::Session::begin()
{
    begun = true;
    // With nothing to cover, the session cancels at once and onBegin is not called, so a scripted
    // answer cannot replace the cancel.
    if (request.targets.isEmpty()) {
        end(OverlayOutcome::cancel(request.purpose));
        return;
    }
    if (onBegin)
        onBegin(*this);
}

void OverlayDouble::Session::end(const OverlayOutcome& value)
{
    if (ended)
        return;
    // Set before the callback runs, so a callback that calls end() again returns early and the
    // first outcome stands.
    ended = true;
    outcome = value;
    // The callback is copied, so it stays alive even if running it replaces the request or drops
    // the session.
    if (const auto finish = request.onFinish)
        finish(value);
}

std::shared_ptr<OverlaySessionLink> OverlayDouble::create(Request request)
{
    auto session = std::make_shared<Session>();
    session->request = std::move(request);
    // Copied at creation: changing the hook on the double affects later sessions, not this one.
    session->onBegin = onBegin;
    // Shared ownership keeps the session readable for the test after its user lets go of it.
    sessions.push_back(session);
    return session;
}

// ---- ControllerRig ---------------------------------------------------------------------------------

struct ControllerRig::SavedHub {
    decltype(Kiv::captureFinished) captureFinished;
    decltype(Kiv::toast) toast;
    decltype(Kiv::showSettings) showSettings;
    decltype(Kiv::onMissingScreenPermission) onMissingScreenPermission;
};

ControllerRig::ControllerRig()
    : source(std::make_shared<GatedScreenSource>())
    , savedHub(std::make_unique<SavedHub>())
{
    // Both probes answer yes, so the tests do not depend on the machine's real screen permission.
    // They are in place before the controller is created.
    ScreenPermission::setProbe({ [] { return true; }, [] { return true; } });

    ShareableContent content;
    content.displays = { EngineScreenSourceDouble::display(1, QRectF(0, 0, 1000, 600)),
        EngineScreenSourceDouble::display(2, QRectF(1000, 0, 800, 600)) };
    content.applications = { EngineScreenSourceDouble::application(4242, QStringLiteral("Editor")) };
    content.windows
        = { EngineScreenSourceDouble::window(77, QRectF(100, 100, 400, 300), 4242, QStringLiteral("Doc")) };
    source->setContent(content);
    engine = CaptureEngine::create(source);
    // The IDs and frames repeat those of the displays in the content above; keep them in step, or
    // a target would name a display the engine does not know.
    targets = { ScreenTarget::make(nullptr, 1, QRectF(0, 0, 1000, 600), 1, 600),
        ScreenTarget::make(nullptr, 2, QRectF(1000, 0, 800, 600), 2, 600) };

    // The hooks are saved before the first is replaced. The new ones capture this rig, so they
    // must not outlive it.
    Kiv& hub = Kiv::shared();
    *savedHub = { hub.captureFinished, hub.toast, hub.showSettings, hub.onMissingScreenPermission };
    hub.captureFinished = [this](const ShotPtr& shot, std::optional<ThenAction> then) {
        shots.append(shot);
        calls << QStringLiteral("captureFinished %1").arg(then ? rawValue(*then) : QStringLiteral("none"));
    };
    hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        calls << QStringLiteral("toast %1 | %2 | %3")
                     .arg(title, subtitle.value_or(QString()),
                         mood == KivMood::error ? QStringLiteral("error") : QStringLiteral("other"));
    };
    hub.showSettings = [this](std::optional<QString> page) {
        calls << QStringLiteral("settings %1").arg(page.value_or(QString()));
    };
    hub.onMissingScreenPermission = nullptr;

    CaptureController::Services s;
    s.clock = &clock;
    s.uptime = [this] { return uptime; };
    s.lastPressUptime = [this] { return pressUptime; };
    s.engine = engine.get();
    s.overlay = &overlay;
    s.allTargets = [this] { return targets; };
    // The pointer counts as being on the second display. value() returns a default target instead
    // of failing if a test shortens the list.
    s.targetUnderMouse = [this]() -> std::optional<ScreenTarget> { return targets.value(1); };
    s.hasKeyWindow = [this] { return keyWindow; };
    s.isActive = [this] { return active; };
    s.noteFrontWindow = [] {};
    s.deactivate = [this] { calls << QStringLiteral("deactivate"); };
    s.keptOwnWindows = [](bool) { return QSet<quint32> {}; };
    // Hiding and restoring are logged separately, so a test can see whether the returned function
    // was called, and when.
    s.hideWelcomeWindows = [this]() -> std::function<void()> {
        calls << QStringLiteral("welcome hidden");
        return [this] { calls << QStringLiteral("welcome restored"); };
    };
    s.currentContext = [] {
        ShotContext context;
        context.appName = QStringLiteral("Front");
        context.bundleID = QStringLiteral("front");
        return context;
    };
    s.frontmostOtherProcess = [this] { return frontmostPID; };
    s.windowsOnScreen = [this] { return windows; };
    // Without a titleLookup the completion is dropped, which plays a title request that gets no
    // answer. A test that sets one decides when to answer.
    s.fetchWindowTitle = [this](qint64 pid, std::function<void(std::optional<QString>)> completion) {
        if (titleLookup)
            titleLookup(pid, std::move(completion));
    };
    s.showToast
        = [this](const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
              const std::optional<QString>& actionTitle, std::function<void()> action) {
              recordToast(title, subtitle, mood, duration, actionTitle, std::move(action));
          };
    s.dismissToast = [] {};
    s.showPermissionExplainer = [this] { calls << QStringLiteral("explainer"); };
    s.askAutoScroll = [this] {
        calls << QStringLiteral("prompt");
        return promptAnswer;
    };
    s.makeShutter = [this] { return std::make_unique<RecordingSound>(calls); };
    s.scheduleMemoryTrim = [](double) {};
    s.scrollSession = scrollServices();
    controller = std::make_unique<CaptureController>(s);
    // Set after construction, so countdown changes are logged from here on.
    controller->onCountdown = [this](std::optional<int> seconds) {
        calls << (seconds ? QStringLiteral("countdown %1").arg(*seconds) : QStringLiteral("countdown none"));
    };
    // The warm-up the controller posts at creation.
    TestSupport::drainMainQueue();
}

ControllerRig::~ControllerRig()
{
    // The controller goes first, while the engine, overlay and clock it points to still exist.
    // Then the gate opens, so a capture still waiting in the source can finish.
    controller.reset();
    source->release();
    Kiv& hub = Kiv::shared();
    hub.captureFinished = savedHub->captureFinished;
    hub.toast = savedHub->toast;
    hub.showSettings = savedHub->showSettings;
    hub.onMissingScreenPermission = savedHub->onMissingScreenPermission;
}

void ControllerRig::recordToast(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
    double duration, const std::optional<QString>& actionTitle, std::function<void()> action)
{
    // This line has five fields and the hub's toast hook writes three, so the log shows which way
    // a toast came.
    calls << QStringLiteral("toast %1 | %2 | %3 | %4 s | %5")
                 .arg(title, subtitle.value_or(QString()),
                     mood == KivMood::error ? QStringLiteral("error") : QStringLiteral("other"),
                     Numbers::formatShortest(duration), actionTitle.value_or(QString()));
    // Stored for each recorded toast, even when empty, so the index of an action matches the order
    // of these toasts.
    toastActions.push_back(std::move(action));
}

ScrollCaptureSession::Services ControllerRig::scrollServices()
{
    ScrollCaptureSession::Services s;
    s.canPostEvents = [this] { return scrollAuto; };
    s.isSandboxed = [] { return false; };
    s.limitSetting = [this] { return scrollLimit; };
    s.showWindows = [this](ScrollCaptureSession&) { calls << QStringLiteral("scroll windows shown"); };
    s.closeWindows = [this](ScrollCaptureSession&) { calls << QStringLiteral("scroll windows closed"); };
    s.showToast
        = [this](const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
              const std::optional<QString>& actionTitle, std::function<void()> action) {
              recordToast(title, subtitle, mood, duration, actionTitle, std::move(action));
          };
    // The hook is looked up at call time, so these toasts land in the three-field record of the
    // hub.
    s.toast = [](const QString& title, const std::optional<QString>& subtitle, KivMood mood) {
        if (const auto toast = Kiv::shared().toast)
            toast(title, subtitle, mood);
    };
    s.openAccessibilitySettings = [this] { calls << QStringLiteral("accessibility settings"); };
    s.warpPointer
        = [this](const QPointF& at) { calls << QStringLiteral("pointer to %1, %2").arg(at.x()).arg(at.y()); };
    s.desktop = [this](CaptureEngine*, const ScreenTarget&, const QRectF&, const QPointF&) {
        if (scrollPage)
            return FakeScrollPage::desktopHolding(scrollPage);
        // Without a page, grabbing yields no image, input does nothing and sleep returns at once,
        // so the loop meets failed grabs without real delays.
        ScrollCaptureLoop::Desktop blind;
        blind.grab = [] { return std::optional<QImage>(); };
        blind.scrollWheel = [](bool, int) {};
        blind.mouseMoved = [] {};
        blind.sleep = [](int) {};
        blind.escapeHeld = [] { return false; };
        return blind;
    };
    // Nothing joins this thread; settleScrolling() is how a test waits for the session to end.
    s.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    return s;
}

bool ControllerRig::settleScrolling()
{
    return TestSupport::waitUntil([this] { return !controller->isScrolling(); });
}

bool ControllerRig::settle()
{
    return TestSupport::waitUntil([this] { return !controller->isPreparing(); });
}

// The colour encodes the position, so a crop can be checked by its pixels: x = 300, y = 10 gives
// red 44, green 10, blue 40. The pattern repeats every 256 pixels.
QImage ControllerRig::pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x % 256, y % 256, 40);
    }
    return image;
}

ScreenTarget ControllerRig::frozenTarget(int index) const
{
    // Works on a copy, so the rig's own target stays unfrozen. The image is in pixels: a frame 800
    // wide at scale 2 gets an image 1600 wide.
    ScreenTarget target = targets.at(index);
    target.frozen = pattern(static_cast<int>(target.cgFrame.width() * target.scale),
        static_cast<int>(target.cgFrame.height() * target.scale));
    return target;
}

// ---- CaptureLogRecorder ----------------------------------------------------------------------------

namespace {

QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category can be null, so it is tested first, and it is compared by its text, not by its
    // pointer.
    if (context.category && QLatin1String(context.category) == QLatin1String("app.vantle.capture")) {
        QMutexLocker lock(&logMutex);
        logLines << message;
    }
    // Messages of every category are passed on, outside the lock, so a handler that logs again
    // cannot block on logMutex.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// The lines and the previous handler are shared by the whole file, so recorders must not overlap.
// Each one starts with an empty list.
CaptureLogRecorder::CaptureLogRecorder()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
    previousHandler = qInstallMessageHandler(recordMessage);
}

CaptureLogRecorder::~CaptureLogRecorder()
{
    qInstallMessageHandler(previousHandler);
}

QStringList CaptureLogRecorder::lines() const
{
    // Returns a copy made under the lock, since other threads may log while the test reads it.
    QMutexLocker lock(&logMutex);
    return logLines;
}
