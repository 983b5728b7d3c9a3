#pragma once

#include <QPoint>
#include <Qt>
#include <QtGlobal>

#include <optional>

// Input that the application sends as if the user had made it, and the focus moves that go with
// it: scrolling the window under the pointer (scrolling capture), pressing keys in another
// application (paste), and giving the focus back to the window that had it.
class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // The display server's synthetic input (XTest), or one that is unavailable.
    static SyntheticInput& shared();

    // Whether input can be sent at all.
    virtual bool isAvailable() const = 0;
    // Turns the wheel under the pointer by whole notches: positive `vertical` scrolls down (the
    // content moves up), positive `horizontal` scrolls right. False when nothing could be sent.
    virtual bool scroll(int vertical, int horizontal) = 0;
    // Moves the pointer to a position of the root window (device pixels), as a moving mouse does:
    // the windows under it see the motion. False when nothing could be sent.
    virtual bool movePointer(const QPoint& rootPixel) = 0;
    // Whether the key in that place on the keyboard (a virtual key code) is held down now.
    virtual bool isKeyDown(quint32 virtualKey) const = 0;
    // Presses and releases the key in that place on the keyboard (a virtual key code, see
    // KeyPositions) with the modifiers held (Meta = Super), e.g. (9, Ctrl) for Ctrl+V.
    virtual bool pressKey(quint32 virtualKey, Qt::KeyboardModifiers modifiers) = 0;
    // The window that has the focus now (the desktop's active window); none when there is none.
    virtual std::optional<quint64> activeWindow() const = 0;
    // Asks the window manager to make that window the active one again. False when the request
    // could not be sent; whether the window manager obeyed shows in activeWindow().
    virtual bool activateWindow(quint64 window) = 0;
};
