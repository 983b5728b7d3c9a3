#pragma once

#include "KivFloat/InspectorView/ColorHUDModel.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class InspectorWindow;
class QWidget;

// The screen inspector: a colour picker and measuring tool over a frozen image of every screen.
// A session checks that the screen may be read, freezes every screen at once (the application's
// own windows left out), covers each frozen screen with a full-screen window, keeps the keyboard
// while it runs, ends after three idle minutes or when the user leaves, and tears everything
// down. Main thread; start and stop may be called from any thread.
class ScreenInspector : public QObject {
    Q_OBJECT
public:
    // One frozen screen: its frame (top-left coordinates, points), the image, and the room the
    // desktop's panels take at its top.
    struct FrozenScreen {
        QRect geometry;
        QImage image;
        double topInset = 0;
    };

    // What a session reaches outside itself; standard() is the desktop's.
    struct Services {
        std::function<bool()> screenCaptureGranted;
        std::function<void()> requestScreenCapture;
        // Freezes every screen; the completion runs on the main thread with the screens that gave
        // an image, in screen order.
        std::function<void(std::function<void(QList<FrozenScreen>)>)> freeze;
        std::function<void(const QString& title, std::optional<QString> subtitle, KivMood)> toast;
        std::function<QPoint()> pointerPosition;
        std::function<void(const QObject* owner, std::function<void()> handler)> pushEscape;
        std::function<void(const QObject* owner)> popEscape;
        // Holds the keyboard for the window (false when it cannot); release gives it back.
        std::function<bool(QWidget*)> grabKeyboard;
        std::function<void()> releaseKeyboard;
        KitClock* clock = nullptr;

        static Services standard();
    };

    static ScreenInspector& shared();
    explicit ScreenInspector(Services services, QObject* parent = nullptr);
    ~ScreenInspector() override;

    void start();
    void stop();

    bool isActive() const { return active; }
    const QList<QPointer<InspectorWindow>>& windows() const { return shown; }
    ColorHUDModel& hud() { return hudModel; }
    // The window whose view shows the live readout: it takes the keyboard; the others drop
    // their pointer and live marks.
    void focus(InspectorWindow* window);
    // Any input in any window counts against the idle limit.
    void noteInput();
    double lastInputTime() const { return lastInput; }
    // The toast of the session (the hub's, unless replaced).
    void toast(const QString& title, std::optional<QString> subtitle, KivMood mood);
    KitClock& clock() const { return *services.clock; }

    // The Escape key: clears the first selection of any window, else ends the session.
    void escape();
    // The application lost the keyboard focus while a session runs.
    void focusLost();

    static constexpr double idleLimit = 180;
    // How long the windows of a session wait hidden for the next one.
    static constexpr double spareWindowTime = 300;
    static constexpr double idleCheckInterval = 15;

private:
    void show(const QList<FrozenScreen>& screens);
    // A window of an earlier session over the same frame, else a new one.
    InspectorWindow* windowFor(const QRect& geometry);
    void dropSpareWindows();
    void scheduleIdleCheck();
    void makeKey(InspectorWindow* window);
    InspectorWindow* windowUnderPointer() const;

    Services services;
    ColorHUDModel hudModel;
    bool active = false;
    QList<QPointer<InspectorWindow>> shown;
    QPointer<InspectorWindow> keyWindow;
    // Windows of an earlier session, hidden, for the next one over screens of the same frames.
    QList<QPointer<InspectorWindow>> spare;
    KitClock::Task spareDrop;
    QList<double> reclaims;
    double lastInput = 0;
    KitClock::Task idleTask;
    QMetaObject::Connection stateWatch;
};
