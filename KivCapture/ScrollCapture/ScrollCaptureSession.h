#pragma once

#include "KivCapture/ScreenTarget.h"
#include "KivCapture/ScrollCapture/ScrollCaptureLoop.h"
#include "KivCapture/ScrollCapture/ScrollHUDModel.h"
#include "KivCapture/ScrollCapture/StopFlag.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaptureEngine;
class HUDPanel;

// One scrolling capture: a region of one screen turned into one long image. The page is moved by
// synthetic wheel clicks (or by the user), the region is grabbed after every movement and the
// frames are stitched on a capture task of their own; a dashed frame marks the region and a HUD
// shows the progress with a Stop button. Downward, upward (chats) or sideways.
//
// Created and started by the capture controller on the main thread; the completion runs once, on
// the main thread, with the stitched image or none.
class ScrollCaptureSession : public std::enable_shared_from_this<ScrollCaptureSession> {
public:
    using Completion = std::function<void(std::optional<QImage>)>;
    using ShowToast
        = std::function<void(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
            double duration, const std::optional<QString>& actionTitle, std::function<void()> action)>;
    using Toast
        = std::function<void(const QString& title, const std::optional<QString>& subtitle, KivMood mood)>;

    // What a session uses of the desktop and the application; standard() is the real set.
    struct Services {
        std::function<bool()> canPostEvents;
        std::function<bool()> isSandboxed;
        // The height limit setting in pixels.
        std::function<qint64()> limitSetting;
        // The region frame, the HUD and the Esc monitor (into the session's fields), and their end.
        std::function<void(ScrollCaptureSession&)> showWindows;
        std::function<void(ScrollCaptureSession&)> closeWindows;
        // The kit's toast with a button, and the hub's toast.
        ShowToast showToast;
        Toast toast;
        std::function<void()> openAccessibilitySettings;
        // Puts the pointer at a global point.
        std::function<void(const QPointF&)> warpPointer;
        // The capture task's hands on the desktop for one region; `centre` in global points.
        std::function<ScrollCaptureLoop::Desktop(
            CaptureEngine* engine, const ScreenTarget& target, const QRectF& rect, const QPointF& centre)>
            desktop;
        // The engine that grabs the region (the shared one when none).
        CaptureEngine* engine = nullptr;
        // Runs the capture task off the main thread.
        std::function<void(std::function<void()>)> runTask;

        static Services standard();
    };

    ScrollCaptureSession(ScreenTarget target, QRectF rect, bool reverse, bool horizontal, QColor accent,
        Completion completion, Services services);
    ~ScrollCaptureSession();
    ScrollCaptureSession(const ScrollCaptureSession&) = delete;
    ScrollCaptureSession& operator=(const ScrollCaptureSession&) = delete;

    // Shows the region frame and the HUD and starts the capture task. Main thread.
    void start();
    // Closes the windows and hands the image to the completion, once. Main thread.
    void finish(std::optional<QImage> image, bool reachedLimit);

    // The region in global points, and its centre.
    QRectF globalRect() const;
    QPointF centre() const;
    bool hasFinished() const { return finished; }

    // The record of the capture.
    const ScreenTarget target; // without its frozen image
    const QRectF rect; // points, relative to the target screen's top-left corner
    const bool reverse;
    const bool horizontal;
    const QColor accent;
    const std::shared_ptr<StopFlag> stopFlag = std::make_shared<StopFlag>();
    const std::unique_ptr<ScrollHUDModel> model = std::make_unique<ScrollHUDModel>();
    QPointer<HUDPanel> hud;
    QPointer<QWidget> frameWindow;
    // The event monitors the session installed; removing one ends it.
    std::vector<std::unique_ptr<QObject>> monitors;

    // The height limit in pixels for a setting: 1000 … 200,000.
    static int limitFor(qint64 setting);

private:
    void startTask(bool autoScroll, int limit);
    void showManualToast();
    void showEndOfPageToast();
    void showCutShortToast();

    Completion completion;
    Services services;
    bool finished = false;
};
