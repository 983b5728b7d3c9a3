#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Watches left-button presses anywhere on the screen, in other programs too, as the X server's
// input extension reports them raw (before any window or grab gets them). Only the moment of a
// press is told; the caller asks where the pointer is. Main thread.
class X11ClickMonitor : public QObject {
    Q_OBJECT
public:
    // Null when there is no X server or it offers no raw input events (XInput 2.2).
    static std::unique_ptr<X11ClickMonitor> start(std::function<void()> onLeftPress);
    ~X11ClickMonitor() override;

    X11ClickMonitor(const X11ClickMonitor&) = delete;
    X11ClickMonitor& operator=(const X11ClickMonitor&) = delete;

private:
    X11ClickMonitor() = default;
    void readEvents();

    struct State;
    std::unique_ptr<State> state;
};
