#pragma once

#include "KivKit/Runtime/KitClock.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <limits>
#include <optional>

#include "KivKit/UI/HUDPanel.h"

// The hover tip: a small dark label centred below a control (above it near the bottom of the
// screen) that shows after a short rest of the pointer, at once when moving on from one control to
// the next, and vanishes on any click, key press or scroll. One tip at a time per process.
class KivTip : public QObject {
    Q_OBJECT
public:
    struct Label {
        QString text;
        std::optional<QString> key;
        bool operator==(const Label&) const = default;
    };

    static KivTip& shared();
    explicit KivTip(KitClock& clock, QObject* parent = nullptr);
    ~KivTip() override;

    // Gives `anchor` a tip with this text (a shortcut may be written into it, "Copy (Ctrl+C)").
    // Attaching again replaces the text.
    static void attach(
        QWidget* anchor, const QString& text, const std::optional<QString>& key = std::nullopt);
    void attachTo(QWidget* anchor, const QString& text, const std::optional<QString>& key = std::nullopt);

    // Schedules the tip for `anchor`: at once when a tip is on screen or one was hidden less than
    // 0.6 s ago, else after 0.35 s. Never shows within the call.
    void show(const QString& text, const std::optional<QString>& key, QWidget* anchor);
    // Hides the tip and forgets a scheduled one.
    void hide();

    // A key given by the caller wins; otherwise a trailing " (…)" that holds a shortcut becomes
    // the key chip.
    static Label splitLabel(const QString& text, const std::optional<QString>& key);
    // Where a tip of `tipSize` goes for a control at `anchor` (global coordinates) on a screen
    // whose available area is `visible`.
    static QPoint place(const QRect& anchor, const QSize& tipSize, const std::optional<QRect>& visible);

    QWidget* owner() const { return ownerView; }
    bool isScheduled() const { return pending.isPending(); }
    bool isShown() const;
    HUDPanel* panel() const { return tipPanel; }
    double lastHidden() const { return lastHiddenAt; }

    static constexpr double showDelay = 0.35;
    static constexpr double quickWindow = 0.6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePanel(const QString& text, const std::optional<QString>& key);
    void setMonitoring(bool on);

    KitClock& clock;
    QPointer<HUDPanel> tipPanel;
    QPointer<QWidget> ownerView;
    KitClock::Task pending;
    double lastHiddenAt = -std::numeric_limits<double>::infinity();
    bool monitoring = false;
};
