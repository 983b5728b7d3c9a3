/*
 * Wires an overlay session to plain fields of the rig, so a test sets the desktop's state in
 * fields and reads the session's effects from others. The constructor prepares the screens,
 * begin() builds the session and starts it, and drag() then feeds it mouse events. Settings and
 * the chrome model are shared by the whole process, which is why the destructor removes keys and
 * begin() resets the model.
 */
#include "OverlaySessionRig.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

std::array<double, 4> RecordingSurface::show(OverlaySession& session)
{
    ++log->shown;
    // count() reports this number until close() sets it back to zero.
    log->count = static_cast<int>(session.targets.size());
    return { 1, 2, 3, 4 };
}

OverlaySessionRig::OverlaySessionRig(OverlayPurpose purpose, bool advanced, bool withTargets)
    : purpose(purpose)
    , advanced(advanced)
{
    if (withTargets) {
        targets.append(ScreenTarget::make(nullptr, 1, QRectF(0, 0, 1000, 600), 1, 600));
        targets.append(ScreenTarget::make(nullptr, 2, QRectF(1000, 0, 800, 600), 2, 600));
    }
    AppSettings::shared().setSeenCaptureHint(true);
}

OverlaySessionRig::~OverlaySessionRig()
{
    // The session goes first: its services point into this rig, and members declared after it
    // would otherwise be destroyed while it still lives.
    session.reset();
    // These keys live in the shared defaults, so a value left by one test would change the next.
    for (const QString& key :
        { QStringLiteral("general.snapEdges"), QStringLiteral("general.captureOnRelease"),
            QStringLiteral("ocr.languages"), QStringLiteral("color.copyFormat") })
        UserDefaults::standard().remove(key);
}

QImage OverlaySessionRig::whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

OverlaySession& OverlaySessionRig::begin()
{
    // Nearly every service captures `this` and reads the fields when called, so changes a test
    // makes after begin() still take effect. The rig must stay at its address while the session
    // lives.
    OverlaySession::Services s;
    s.clock = &clock;
    s.uptime = [this] { return uptime; };
    // A press can be taken once: with lastPress at 99.5 the first call returns 99.5 and the next
    // returns 0.
    s.takeLastPress = [this] { return std::exchange(lastPress, 0.0); };
    s.mouseLocation = [this] { return mouse; };
    s.warpPointer = [this](const QPointF& p) { warps.append(p); };
    s.commandDown = [this] { return commandDown; };
    s.pushEscape = [this](const QObject*, std::function<void()> handler) {
        ++escapePushes;
        escapeHandler = std::move(handler);
    };
    s.popEscape = [this](const QObject*) { ++escapePops; };
    s.quickWindowList = [this] { return windows; };
    s.listWindows = {};
    s.observeDesktop = [this](std::function<void()> r, std::function<void()> sc) -> std::function<void()> {
        resigned = std::move(r);
        screensChanged = std::move(sc);
        observing = true;
        // The returned function ends the observation; `observing` shows whether the session has
        // called it.
        return [this] { observing = false; };
    };
    s.isAppActive = [this] { return appActive; };
    s.frontmostIdentifier = [] { return QStringLiteral("org.other.shooter"); };
    s.copyString = [this](const QString& text) { copied.append(text); };
    s.isSandboxed = [this] { return sandboxed; };
    s.languageInstalled = [this](const QString& code) { return installedLanguages.contains(code); };
    // Work is only queued here, so the test decides when it runs and can check the state before
    // that.
    s.background = [this](std::function<void()> work) { background.push_back(std::move(work)); };
    session = std::make_shared<OverlaySession>(
        targets, purpose, ChromeModel::shared(), advanced,
        [this](const OverlayOutcome& outcome) { outcomes.push_back(outcome); }, s,
        std::make_unique<RecordingSurface>(surface));
    // Must come before begin(), or the session would start with what an earlier rig left in the
    // shared model.
    ChromeModel::shared().reset(purpose, false);
    session->begin();
    return *session;
}

void OverlaySessionRig::drag(const QPointF& a, const QPointF& b, quint64 modifiers, bool release)
{
    session->mouseDown(1, modifiers, a);
    // Two moves, so the session sees a drag under way before its end point: from (100, 100) to
    // (300, 200) it passes (200, 150). Without `release` the drag stays open for further events.
    session->mouseDragged(modifiers, (a + b) / 2);
    session->mouseDragged(modifiers, b);
    if (release)
        session->mouseUp(modifiers, b);
}

WindowInfo windowAt(quint32 id, const QRectF& frame)
{
    WindowInfo window;
    window.id = id;
    window.frame = frame;
    window.pid = 4242;
    return window;
}
