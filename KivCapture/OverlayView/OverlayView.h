#pragma once

#include "Platform/KeyPressTracker.h"

#include <QWidget>

#include <optional>

class OverlaySession;
struct ScreenTarget;
class QPainter;

// A session's drawing and input view of one screen: it draws the selection, the dimming, the window
// highlight, labels, crosshair and loupe from the session's state, and forwards every mouse and key
// event to the session. It decides nothing itself. Lives for one session. Main thread.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    OverlayView(OverlaySession& session, int index);

    int index() const { return screenIndex; }
    OverlaySession& session() const { return owner; }

    // Modifier bits of the overlay from Qt's modifiers (Ctrl is command, Alt is option).
    static quint64 modifierFlags(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointF globalPoint(const QPointF& local, Qt::KeyboardModifiers modifiers);
    bool ignoresMouse() const;
    void press(QMouseEvent* event, int clicks);
    // Drawing, in OverlayViewDrawing.cpp and OverlayLoupe.cpp
    void drawWindowHighlight(QPainter& painter, bool windowMode, const QRectF& r) const;
    void drawSelectionBorder(QPainter& painter, const QRectF& r, bool text) const;
    void drawLabelPill(QPainter& painter, const QString& text, const QPointF& at) const;
    void drawThirdsGrid(QPainter& painter, const QRectF& r) const;
    void drawHandles(QPainter& painter, const QRectF& r) const;
    void drawSizeReadout(QPainter& painter, const QRectF& s) const;
    void drawLiveTextLines(QPainter& painter, const QRectF& s) const;
    void drawTextChips(QPainter& painter, const QRectF& s) const;
    void drawSnapLabel(QPainter& painter, bool toWindow, const QPointF& p) const;
    void drawCrosshair(QPainter& painter, const QPointF& p, const QRectF& dirty) const;
    void drawLoupe(QPainter& painter, const QImage& frozen, const QPointF& p) const;

    OverlaySession& owner;
    const int screenIndex;
    std::optional<bool> lastDimOn;
    // A held key repeats as a release and a press with one timestamp; Qt marks the pair as a repeat
    // only when it has read the press by the time it reads the release. The tracker tells the rest,
    // so that a held L or Space does not toggle the loupe or window mode on and off.
    KeyPressTracker presses;
};
