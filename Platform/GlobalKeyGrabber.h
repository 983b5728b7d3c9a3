#pragma once

#include <Qt>
#include <QtGlobal>

#include <functional>
#include <memory>

// System-wide key combinations: a grabbed combination reaches this application whichever window
// has the focus, and no other application receives it while the grab lasts.
class GlobalKeyGrabber {
public:
    // Called on the main thread for every press of a grabbed combination (auto-repeat of a held key
    // is not a new press), with the id it was grabbed under and the system uptime in seconds at
    // which the press arrived.
    using PressHandler = std::function<void(int id, double uptime)>;

    enum class GrabResult {
        taken,
        heldElsewhere, // another program holds the combination
        unavailable, // no X server, no such key here, or this grabber holds it under another id
    };

    virtual ~GlobalKeyGrabber() = default;

    // The grabber of this desktop: the X server's when the application runs on one, else a grabber
    // that refuses every combination.
    static std::unique_ptr<GlobalKeyGrabber> createDefault();

    // Takes the key in that place on the keyboard (a virtual key code, see KeyPositions) with
    // exactly these modifiers (Shift, Control, Alt, Meta = the Super key), whatever the state of
    // Caps Lock and Num Lock. Refused when another program holds the combination, when this
    // grabber holds it already under another id, or when the key has no place on this keyboard.
    // An id grabbed again first gives up its earlier combination.
    [[nodiscard]] virtual GrabResult grab(int id, quint32 virtualKey, Qt::KeyboardModifiers modifiers) = 0;
    // Gives the combination of that id back; nothing when the id holds none.
    virtual void ungrab(int id) = 0;
    virtual bool isGrabbed(int id) const = 0;
    // Whether another program holds the combination now, found out by trying to take it (and
    // giving it straight back). False for a combination this grabber holds itself, and where
    // nothing can be grabbed at all.
    virtual bool isHeldElsewhere(quint32 virtualKey, Qt::KeyboardModifiers modifiers) = 0;

    void setPressHandler(PressHandler handler) { pressHandler = std::move(handler); }

protected:
    void deliverPress(int id, double uptime) const
    {
        if (pressHandler)
            pressHandler(id, uptime);
    }

private:
    PressHandler pressHandler;
};
