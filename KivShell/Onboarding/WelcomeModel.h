#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Runtime/KitClock.h"

#include <QObject>
#include <QString>

#include <functional>

// What the onboarding window shows: the step (0 language, 1 screen access, 2 a first capture,
// 3 a first text grab, 4 finish), the goals of steps 1 to 3, and the shortcut texts the steps
// teach. The window controller changes it; the view redraws on `changed`. A value set to what it
// holds already publishes nothing. Main thread.
class WelcomeModel : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // Whether screen capture is granted now (asked afresh each time).
        std::function<bool()> granted;
        // Whether the desktop session is a Wayland one, whose X server (XWayland) shows only X11
        // programs; empty: an X11 session.
        std::function<bool()> waylandSession;
        // The display text of an action's shortcut; empty when it has none.
        std::function<QString(HotkeyAction)> shortcut;
        KitClock* clock = nullptr; // null: the real clock

        // The permission layer and the hotkey registry.
        static Sources standard();
    };

    explicit WelcomeModel(Sources sources, QObject* parent = nullptr);

    int step() const { return currentStep; }
    bool granted() const { return isGranted; }
    bool asked() const { return hasAsked; }
    bool waylandSession() const { return sources.waylandSession && sources.waylandSession(); }
    bool captureDone() const { return isCaptureDone; }
    bool ocrDone() const { return isOCRDone; }
    QString ocrResultText() const { return resultText; }
    QString captureShortcut() const { return captureText; }
    QString ocrShortcut() const { return ocrText; }

    void setStep(int step);
    void setGranted(bool granted);
    void setAsked(bool asked);
    void setCaptureDone(bool done);
    void setOCRDone(bool done);
    void setOCRResultText(const QString& text);

    // The permission as the layer says now.
    bool readGranted() const;
    // Reads both shortcut texts again.
    void refreshShortcuts();
    // (Re)starts the once-a-second permission poll; it writes `granted` only when it changed.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return poll.isPending(); }

    static constexpr double pollSeconds = 1.0;
    static constexpr int lastStep = 4;

signals:
    void changed();

private:
    template <typename T> void assign(T& field, const T& value);
    void schedulePoll();
    KitClock& clock() const;

    Sources sources;
    int currentStep = 0;
    bool isGranted = false;
    bool hasAsked = false;
    bool isCaptureDone = false;
    bool isOCRDone = false;
    QString resultText;
    QString captureText;
    QString ocrText;
    KitClock::Task poll;
};
