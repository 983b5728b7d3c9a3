#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

// The memory a top-level window is painted into, made at the window's size and written once on a
// worker before the window first shows. The first write to each page of a fresh buffer is what
// costs: a page fault, and in a virtual machine a fault of the host on top. For a window of most
// of a 4K screen that is some 8,000 pages, which the first paint would otherwise take on the main
// thread (100 ms and more there). On X11 the X server, which maps the same memory, first writes
// it through its own mapping too: its first read of each page in the first image put would
// otherwise hold every window of ours that paints meanwhile.
class WindowBufferWarmup : public QObject {
public:
    // Buffers smaller than this (a window of most of a 1080p screen) are left to the first paint.
    static constexpr qint64 worthBytes = 8 * 1024 * 1024;

    // `window` is a top-level widget that must outlive this object.
    explicit WindowBufferWarmup(QWidget* window);
    // Waits for the worker (it stops at its next page block).
    ~WindowBufferWarmup() override;
    WindowBufferWarmup(const WindowBufferWarmup&) = delete;
    WindowBufferWarmup& operator=(const WindowBufferWarmup&) = delete;

    // Makes the window's buffer at its present size and writes its pages on a worker; `ready`
    // runs on the main thread once they are written, unless this object is gone by then. False,
    // with nothing started and `ready` never called, when the buffer is small or out of reach
    // (no platform window, a buffer that is not plain memory).
    bool start(std::function<void()> ready);
    bool isRunning() const;

protected:
    // The window shown or resized early stops the worker and waits for it: its paint and a new
    // buffer must not meet writes of the warm-up.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void stop();

    QWidget* window;
    std::shared_ptr<Job> job;
};
