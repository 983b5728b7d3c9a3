/*
 * Holds the onboarding state and announces each real change through one signal. Values arrive from
 * the setters, from a repeating permission check and from rereading the shortcuts; the outside
 * world is reached only through the given sources, each of which may be empty.
 */
#include "KivShell/Onboarding/WelcomeModel.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/DisplaySession.h"

#include <QPointer>

WelcomeModel::Sources WelcomeModel::Sources::standard()
{
    Sources sources;
    sources.granted = &ScreenPermission::isScreenCaptureGranted;
    sources.waylandSession = &DisplaySession::isWaylandSession;
    sources.shortcut = [](HotkeyAction action) {
        const std::optional<KeyCombo> combo = HotkeyCenter::shared().combo(action);
        return combo ? combo->displayString() : QString();
    };
    return sources;
}

WelcomeModel::WelcomeModel(Sources modelSources, QObject* parent)
    : QObject(parent)
    , sources(std::move(modelSources))
{
    // Read straight into the fields, so construction emits nothing.
    isGranted = readGranted();
    captureText = sources.shortcut ? sources.shortcut(HotkeyAction::captureArea) : QString();
    ocrText = sources.shortcut ? sources.shortcut(HotkeyAction::ocr) : QString();
}

template <typename T> void WelcomeModel::assign(T& field, const T& value)
{
    // The field is stored before the signal goes out, so a slot that reads the model sees the new
    // value.
    if (field == value)
        return;
    field = value;
    emit changed();
}

void WelcomeModel::setStep(int step)
{
    assign(currentStep, step);
}

void WelcomeModel::setGranted(bool granted)
{
    assign(isGranted, granted);
}

void WelcomeModel::setAsked(bool asked)
{
    assign(hasAsked, asked);
}

void WelcomeModel::setCaptureDone(bool done)
{
    assign(isCaptureDone, done);
}

void WelcomeModel::setOCRDone(bool done)
{
    assign(isOCRDone, done);
}

void WelcomeModel::setOCRResultText(const QString& text)
{
    assign(resultText, text);
}

bool WelcomeModel::readGranted() const
{
    // Without a source the permission counts as granted.
    return sources.granted ? sources.granted() : true;
}

void WelcomeModel::refreshShortcuts()
{
    const QString capture = sources.shortcut ? sources.shortcut(HotkeyAction::captureArea) : QString();
    const QString ocr = sources.shortcut ? sources.shortcut(HotkeyAction::ocr) : QString();
    // Both texts are compared and stored together, so a change to both emits once.
    if (capture == captureText && ocr == ocrText)
        return;
    captureText = capture;
    ocrText = ocr;
    emit changed();
}

KitClock& WelcomeModel::clock() const
{
    return sources.clock ? *sources.clock : KitClock::system();
}

void WelcomeModel::startPolling()
{
    // A pending check is cancelled first, so repeated calls never leave two chains running. The
    // first check comes one interval later.
    stopPolling();
    schedulePoll();
}

void WelcomeModel::stopPolling()
{
    poll.cancel();
    poll = {};
}

void WelcomeModel::schedulePoll()
{
    // The pointer turns null when the model is destroyed, and the chain then ends.
    QPointer<WelcomeModel> self(this);
    poll = clock().after(pollSeconds, [self] {
        if (!self)
            return;
        self->setGranted(self->readGranted());
        // Each task runs once and books the next after its own check.
        self->schedulePoll();
    });
}
