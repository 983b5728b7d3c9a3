#pragma once

#include "KivFloat/ThumbnailCard/ThumbnailActions.h"
#include "KivFloat/ThumbnailCard/ThumbnailCountdown.h"
#include "KivFloat/ThumbnailCard/ThumbnailModel.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/Shot.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HUDPanel;

// One thumbnail card: its model, its floating panel (level 25, never focused), its countdown and
// its actions. It closes by fading out, then tells its stack and releases itself. Main thread.
class ThumbnailItem : public QObject {
    Q_OBJECT
public:
    // Time, the pointer and whether to animate, as the stack gives them.
    struct Environment {
        KitClock* clock = nullptr;
        std::function<QPoint()> pointer;
        // The visible frame (without panels) of the screen under the pointer.
        std::function<QRect()> visibleFrame;
        bool animate = true;
    };

    ThumbnailItem(ShotPtr shot, Environment environment);
    ~ThumbnailItem() override;

    ThumbnailModel& model() { return cardModel; }
    HUDPanel* panel() const { return cardPanel.get(); }
    ThumbnailActions actions();

    // Slides in from 24 points to the right of `origin` (top-left, screen coordinates) while
    // fading in, then starts counting.
    void present(const QPoint& origin);
    // Moves the card to `origin` (animated over 0.15 s).
    void moveTo(const QPoint& origin);
    QPoint targetOrigin() const { return target; }

    void startTimer();
    void tick();
    void close();
    // Shows a result, stops counting and closes `delay` seconds later.
    void flash(const QString& text, double delay);
    void refreshInfo();
    std::optional<ThumbnailDragItem> makeDragItem();
    // Encodes the shot for a drag in the background while the card shows, so that a drag starts
    // at once; makeDragItem uses the bytes only while the settings still ask for that encoding.
    void prepareDrag();
    bool isDragPrepared() const { return prepared.has_value(); }
    void saveFinished(const std::optional<QString>& file);
    // A drag out of the card holds the count: the pointer is away over the other program for as
    // long as the user takes to find the place to drop, and the card (the drag's source) must
    // still be there when the drop asks for the data.
    void holdForDrag(bool dragging);
    bool isHeldForDrag() const { return dragHeld; }

    bool isPaused() const { return paused; }
    bool isClosed() const { return closed; }
    bool isCounting() const { return timer.isPending(); }
    const ThumbnailCountdown& countdown() const { return count; }

    // Called once, when the card has faded out.
    std::function<void(ThumbnailItem*)> onClose;

private:
    void stopTimer();
    void animateOpacity(double to, double seconds);

    ShotPtr shot;
    Environment env;
    ThumbnailModel cardModel;
    std::unique_ptr<HUDPanel> cardPanel;
    ThumbnailCountdown count;
    KitClock::Task timer;
    KitClock::Task work;
    std::optional<std::pair<EncodedImage::Recipe, EncodedImage>> prepared;
    bool preparing = false;
    QPoint target;
    bool paused = false;
    bool closed = false;
    bool dragHeld = false;
};
