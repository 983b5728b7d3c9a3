#pragma once

#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayHost.h"
#include "KivCapture/OverlayOutcome.h"
#include "KivCapture/OverlayPurpose.h"
#include "KivCapture/OverlaySurface.h"
#include "KivCapture/ScreenTarget.h"
#include "KivCapture/WindowInfo.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/RecognizedLine.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Key positions the overlay reads (virtual key codes, see Platform/KeyPositions).
namespace OverlayKey {
inline constexpr quint32 a = 0, s = 1, d = 2, z = 6, c = 8, w = 13, three = 20, returnKey = 36, l = 37,
                         tab = 48, space = 49, escape = 53, enter = 76, left = 123, right = 124, down = 125,
                         up = 126;
}

// Modifier bits of the overlay's events: inside the overlay, command is Ctrl and option is Alt.
namespace OverlayModifier {
inline constexpr quint64 shift = 1ull << 17, option = 1ull << 19, command = 1ull << 20;
}

// One open selection overlay: the frozen screens, the pointer, the selection and the gesture on
// it, and the one outcome it ends with. The windows only draw this state and feed it events
// (screen, point, modifiers, key position); every rule lives here, so that it runs without a display.
// Main thread. Deferred work holds the session weakly and does nothing once it has ended.
class OverlaySession final : public OverlaySessionLink, public std::enable_shared_from_this<OverlaySession> {
public:
    // What the session uses of the desktop and the application; standard() is the real set.
    struct Services {
        KitClock* clock = nullptr;
        std::function<double()> uptime;
        // The uptime of the latest capture hotkey press, which it consumes (0: none).
        std::function<double()> takeLastPress;
        // The pointer now, global top-left points.
        std::function<QPointF()> mouseLocation;
        std::function<void(const QPointF&)> warpPointer;
        // Whether the command key (Ctrl) is down now, whatever window has the keyboard.
        std::function<bool()> commandDown;
        std::function<void(const QObject* owner, std::function<void()>)> pushEscape;
        std::function<void(const QObject* owner)> popEscape;
        // The capture engine's window list when under 1.5 s old, else the desktop's list now.
        std::function<QList<WindowInfo>()> quickWindowList;
        // A fresh list, delivered on the main queue.
        std::function<void(std::function<void(QList<WindowInfo>)>)> listWindows;
        // Watches the application losing the focus and the screens changing; returns what stops it.
        std::function<std::function<void()>(std::function<void()> resigned, std::function<void()> screens)>
            observeDesktop;
        std::function<bool()> isAppActive;
        // Runs the work once, the next time the application becomes active.
        std::function<void(std::function<void()>)> whenAppActive;
        std::function<QString()> frontmostIdentifier;
        std::function<void(const QString&)> copyString;
        std::function<bool()> isSandboxed;
        // Whether recognition data for a language code ("vi-VT") is installed.
        std::function<bool(const QString&)> languageInstalled;
        // Runs work off the main thread.
        std::function<void(std::function<void()>)> background;

        static Services standard();
    };

    enum class DragKind { none, creating, moving, resizing };
    struct Drag {
        DragKind kind = DragKind::none;
        QPointF anchor; // creating: the fixed corner, local
        QPointF last; // moving: the previous pointer, global
        int handle = 0; // resizing
        QRectF start; // resizing: the selection when it began
    };
    struct Flash {
        QString text;
        int index = 0;
        QPointF at;
    };

    OverlaySession(QList<ScreenTarget> targets, const OverlayPurpose& purpose, ChromeModel& chrome,
        bool advanced, std::function<void(const OverlayOutcome&)> onFinish, Services services,
        std::unique_ptr<OverlaySurface> surface);
    ~OverlaySession() override;

    // --- The capture controller's side ---
    void begin() override;
    OverlayPurpose purpose() const override { return currentPurpose; }
    bool hasEnded() const override { return ended; }
    void setFrozenImage(quint32 displayID, const QImage& image) override;
    void noteFrozenAtOpen() override;
    void end(const OverlayOutcome& outcome) override;

    LiveTextRecognizer liveText;
    std::function<void(const QString&)> onFocusTakenEarly;

    // --- Events from the windows ---
    // The global point of an event at `local` on screen `index`; while command is held in an image
    // overlay the pointer moves at a quarter of the mouse's speed (`raw`: where the event says).
    QPointF eventPoint(int index, const QPointF& local, quint64 modifiers);
    void pointerMoved(const QPointF& global, bool fromMouse = true);
    void mouseDown(int clicks, quint64 modifiers, const QPointF& global);
    void mouseDragged(quint64 modifiers, const QPointF& global);
    void mouseUp(quint64 modifiers, const QPointF& global);
    void rightMouseDown();
    void keyDown(quint32 keyCode, quint64 modifiers, bool isRepeat);
    void keyUp(quint32 keyCode);
    void flagsChanged(quint64 modifiers);
    void handlePill(ChromeModel::Pill pill);
    void noteFirstDraw();
    // From the desktop.
    void escapeTrapped();
    void resignedActive();
    void screenParametersChanged();
    void windowListArrived(QList<WindowInfo> list);

    // --- Read by the drawing ---
    QPointF pointerLocal() const;
    bool loupeVisible() const;
    QRectF loupeArea(bool zoomed, int index, const QPointF& point) const;
    QRectF selectionArea(const std::optional<QRectF>& rect, int index) const;
    QList<QRectF> crosshairAreas(int index, const QPointF& point) const;
    // Pixels per point of a screen: its frozen image's width over its width, else its scale.
    double pixelsPerPoint(int index) const;
    // The first two letters of the first recognition language ("en" without any).
    QString ocrLanguageTag() const;
    std::optional<QColor> pointerColor() const;
    bool isValidScreen(int index) const { return index >= 0 && index < targets.size(); }
    OverlaySurface& surface() { return *windowsSurface; }
    ChromeModel& chromeModel() const { return chrome; }

    // --- The record ---
    QList<ScreenTarget> targets;
    OverlayPurpose currentPurpose;
    const bool advanced;
    bool windowMode = false;
    QList<WindowInfo> windowsList;
    std::optional<WindowInfo> hoverWindow;
    std::optional<int> selIndex;
    std::optional<QRectF> sel;
    QList<std::pair<int, QRectF>> pending;
    Drag drag;
    bool adjusting = false;
    int pointerIndex = 0;
    QPointF pointerGlobal;
    bool loupeOn = false;
    bool zoomHeld = false;
    bool spaceHeld = false;
    std::optional<QPointF> lastDragGlobal;
    bool slow = false;
    std::optional<QPointF> snapLabelAt;
    bool snapToWindow = true;
    std::optional<Flash> flash;
    int autoFitToken = 0;
    QList<RecognizedLine> liveLines;
    QRectF liveRect;
    int liveIndex = 0;
    std::optional<QString> tableLabel;
    bool liveBusy = false;
    bool liveDirty = false;
    double pressedAt = 0;

    // The language cycle of the L key.
    static const QStringList& ocrLanguageCycle();

private:
    // Lifecycle
    void activate(double builtAt, double committedAt);
    void noteAppActive();
    void applyPurpose();
    void applyWindowMode();
    void endWithCancel();
    void redrawAll();
    long long msAfterPress(double uptime) const;
    double now() const;
    // Pointer
    void trackPointerScreen(const QPointF& global);
    void updateHoverWindow();
    void resyncPointer();
    void invalidate(int index, const QRectF& rect);
    // Repaints what a change of the selection (with the screens it was and is on) changed.
    void invalidateSelection(const std::optional<QRectF>& before, std::optional<int> beforeIndex,
        const std::optional<QRectF>& after, int afterIndex);
    void startSlowWatchdog();
    void slowWatchdogTick();
    void stopSlowPointer();
    // Input
    QPointF snapPoint(int index, quint64 modifiers, const QPointF& local);
    QSizeF screenSize(int index) const;
    // Keys and outcome
    void commit(quint64 modifiers, std::optional<ThenAction> then);
    void finishRegions(quint64 modifiers, std::optional<ThenAction> then);
    void endWithWindow(const WindowInfo& window, bool invertShadow, std::optional<ThenAction> then);
    void nudge(bool resize, int dx, int dy);
    void cycleOCRLanguage();
    void copyAverageColor();
    void copyPointerColor();
    // Copies the colour's text in the user's format and confirms it; nothing without a colour.
    void copyColor(const std::optional<QColor>& color);
    // Live text, auto-fit, flash
    void requestLiveText();
    void applyLiveText(QList<RecognizedLine> lines, std::optional<QString> hint, QRectF rect, int index);
    void startAutoFit();
    void applyAutoFit(int token, int index, QRectF request, QRectF result);
    void showFlash(const QString& text);
    void clearFlash(int index, QPointF at);

    ChromeModel& chrome;
    std::function<void(const OverlayOutcome&)> onFinish;
    Services services;
    std::unique_ptr<OverlaySurface> windowsSurface;
    // Holds the Escape key for the session.
    QObject escapeOwner;
    bool ended = false;
    bool begun = false;
    bool loggedFrozen = false;
    bool loggedFirstMove = false;
    bool loggedFirstDraw = false;
    std::function<void()> stopObserving;
    KitClock::Task flashWork;
    KitClock::Task slowWatchdog;
    KitClock::Task activation;
    // Where the slow pointer last put the cursor (raw global points).
    std::optional<QPointF> slowCursor;
    int reclaims = 0;
    double observedAt = 0;
};
