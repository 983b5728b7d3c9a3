#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "KivKit/UI/HUDPanel.h"

// The system's transient notices: one toast at a time in the bottom-right corner of the screen
// under the pointer. A toast hides itself after its duration; the pointer over it holds it, and
// leaving it starts half the duration again.
class ToastCenter : public QObject {
    Q_OBJECT
public:
    static ToastCenter& shared();
    explicit ToastCenter(KitClock& clock, QObject* parent = nullptr);
    ~ToastCenter() override;

    // Safe on any thread; the toast appears on a later turn of the main thread, in call order.
    // Buttons: `actionTitle` alone gives one primary button in the top row; both titles give a
    // bottom row with the secondary button left of the primary one; no `actionTitle`, no buttons.
    // Every button hides the toast after running its closure.
    void show(const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
        const std::optional<QString>& actionTitle = std::nullopt, std::function<void()> action = {},
        const std::optional<QString>& secondaryTitle = std::nullopt, std::function<void()> secondary = {});

    // Removes the toast on screen at once (no fade) and its pending hide. Main thread.
    void dismiss();

    // The toast on screen, if any.
    HUDPanel* panel() const { return toastPanel; }
    bool isHidePending() const { return work.isPending(); }

    static constexpr int level = 25;
    static constexpr int margin = 20;

private:
    struct Request {
        QString title;
        std::optional<QString> subtitle;
        KivMood mood;
        double duration;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        std::optional<QString> secondaryTitle;
        std::function<void()> secondary;
    };

    void present(Request request);
    void setHovering(bool hovering, double duration);
    void scheduleHide(double seconds);

    KitClock& clock;
    QPointer<HUDPanel> toastPanel;
    KitClock::Task work;
};
