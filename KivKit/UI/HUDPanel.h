#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

// A frameless floating panel that shows above other applications without taking the focus from
// them and stays off the taskbar. It hosts one content widget and takes that widget's size.
// Without a compositing manager it cannot be see-through, so it is cut to the shape its content
// paints (an opaque rounded card, never black corners). An owner may keep the panel taller than
// content of a fixed size; the part below the content is then cut away.
class HUDPanel : public QWidget {
    Q_OBJECT
public:
    // Common levels: status bar 25, floating 3, capture HUDs 1000, tips 101. Level 1000 and above
    // also stays above full-screen overlays; from the status bar's level up, a panel that takes no
    // keys (the thumbnail card, toasts) also stays above other programs' full-screen windows.
    static constexpr int floatingLevel = 3;
    static constexpr int statusBarLevel = 25;
    static constexpr int popUpMenuLevel = 101;
    static constexpr int captureLevel = 1000;

    // Takes ownership of `rootView`. Not shown yet; placed at (0, 0).
    HUDPanel(QWidget* rootView, int level, bool allowsKey, QWidget* parent = nullptr);

    int level() const { return windowLevel; }
    bool allowsKey() const { return keyAllowed; }
    // Whether the panel may take the keyboard focus; a change applies at the next focus request.
    void setAllowsKey(bool allowsKey);

    QWidget* content() const { return contentView; }
    // Replaces the content and takes its size; the bottom-left corner stays where it was, so a
    // larger content grows the panel up and to the right.
    void setContent(QWidget* view);
    // Takes the content's current size hint again, keeping the bottom-left corner.
    void fitToContent();

    // Puts the panel `margin` in from the bottom-right corner of the available area of the screen
    // under the pointer (the primary screen when none is under it; unchanged without screens).
    void placeBottomRight(int margin);
    static QPoint bottomRightOrigin(const QRect& available, const QSize& size, int margin);

    // Whether a compositing manager runs, so that see-through pixels show what lies below.
    static bool compositorActive();
    // The pixels of `image` that are at least half covered: the panel's shape without a compositor.
    static QRegion coveredRegion(const QImage& image);
    // The shape `content` paints at `size`: what it covers when painted (see coveredRegion).
    static QRegion paintedShape(QWidget& content, const QSize& size);

    // A panel is never part of a capture: hidden for the grab, and one shown while a grab is
    // under way waits until it has ended.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFlags();
    void updateShape();
    void requestShape();

    QPointer<QWidget> contentView;
    int windowLevel;
    bool keyAllowed = false;
    bool sized = false;
    bool shapePending = false;
};
