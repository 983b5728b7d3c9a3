#pragma once

#include "KivCapture/OverlayPurpose.h"

#include <QObject>

#include <functional>
#include <vector>

// What the overlay's chrome (mode pills, first-use hint, key hint bar) shows, shared by every
// screen of every overlay: one instance for the process. Each opening resets it and points its pill
// action at the new session; the open session keeps purpose and window mode in step. Main thread.
class ChromeModel : public QObject {
    Q_OBJECT
public:
    enum class Pill { area, window, fullscreen, scrolling, timer, imageArea, ocrText, ocrQR };

    explicit ChromeModel(const OverlayPurpose& purpose, QObject* parent = nullptr);
    // The model of every overlay, created on first use with purpose image(area).
    static ChromeModel& shared();

    const OverlayPurpose& purpose() const { return currentPurpose; }
    bool windowMode() const { return windowModeOn; }
    bool dragging() const { return draggingNow; }
    bool showFirstHint() const { return firstHint; }

    // Every assignment of the purpose, an unchanged one too, publishes it and then runs the layout
    // observers in order.
    void setPurpose(const OverlayPurpose& purpose);
    // These publish only real changes.
    void setWindowMode(bool on);
    void setDragging(bool on);
    void setShowFirstHint(bool on);

    // Prepares the model for a new session: writes only the fields that change, and drops the
    // previous pill action.
    void reset(const OverlayPurpose& purpose, bool windowMode);

    // Run when a pill is clicked.
    std::function<void(Pill)> onPill = [](Pill) {};
    // Run after every assignment of the purpose (each root re-centres its chrome).
    std::vector<std::function<void()>> layoutObservers;

signals:
    // Any published field changed.
    void changed();
    void draggingChanged(bool dragging);

private:
    OverlayPurpose currentPurpose;
    bool windowModeOn = false;
    bool draggingNow = false;
    bool firstHint = false;
};
