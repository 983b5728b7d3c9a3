/*
 * Holds the overlay chrome's state and announces changes: the flag setters stay silent when the
 * value is the same, while setPurpose announces even an equal purpose, so reset compares before
 * calling it.
 */
#include "KivCapture/ChromeModel.h"

ChromeModel::ChromeModel(const OverlayPurpose& purpose, QObject* parent)
    : QObject(parent)
    , currentPurpose(purpose)
{ }

ChromeModel& ChromeModel::shared()
{
    static ChromeModel* model = new ChromeModel(OverlayPurpose::image(CaptureMode::area));
    return *model;
}

void ChromeModel::setPurpose(const OverlayPurpose& purpose)
{
    currentPurpose = purpose;
    emit changed();
    // An observer may append another (a root built meanwhile): walk by index over a stable size.
    const size_t count = layoutObservers.size();
    // Observers appended during the walk wait for the next purpose; the live size check stops the
    // index running past the end if one shrinks the list.
    for (size_t i = 0; i < count && i < layoutObservers.size(); ++i) {
        if (layoutObservers[i])
            layoutObservers[i]();
    }
}

void ChromeModel::setWindowMode(bool on)
{
    if (windowModeOn == on)
        return;
    windowModeOn = on;
    emit changed();
}

void ChromeModel::setDragging(bool on)
{
    if (draggingNow == on)
        return;
    draggingNow = on;
    emit changed();
    emit draggingChanged(on);
}

void ChromeModel::setShowFirstHint(bool on)
{
    if (firstHint == on)
        return;
    firstHint = on;
    emit changed();
}

void ChromeModel::reset(const OverlayPurpose& purpose, bool windowMode)
{
    // Layout observers run inside this call, so they still read the previous session's window mode
    // and flags.
    if (!(currentPurpose == purpose))
        setPurpose(purpose);
    setWindowMode(windowMode);
    setDragging(false);
    setShowFirstHint(false);
    onPill = [](Pill) {};
}
