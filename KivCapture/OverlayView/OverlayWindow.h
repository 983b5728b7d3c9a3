#pragma once

#include <QRectF>
#include <QWidget>

// One borderless, always-on-top window that covers one screen while an overlay is open. Made by the
// window pool once per screen frame and reused from session to session; it never appears in a
// capture. Main thread.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    // A window for a screen at `frame` (top-left points). With a compositor it can be see-through.
    OverlayWindow(const QRectF& frame, bool translucent);

    // The screen frame the window was made for: the pool reuses it only for the same frame.
    QRectF poolFrame;
    // Serving an invisible ghost pre-show.
    bool isGhost = false;
    bool isTranslucent() const { return translucent; }

    // Whether the window is one of the overlay's windows.
    static bool isOverlayWindow(const QObject* object);

private:
    bool translucent;
};
