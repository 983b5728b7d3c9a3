#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

class SyntheticInput;

// The window a paste follow-up goes back to: the desktop's active window when a capture that ends
// in a paste began (never one of Vantle's own windows). Main thread.
class PasteTarget {
public:
    static PasteTarget& shared();
    explicit PasteTarget(SyntheticInput& input);

    // Notes the active window unless it belongs to Vantle (then the earlier note stays).
    void remember();
    std::optional<quint64> window() const { return target; }
    // Asks the window manager to activate the noted window; false when there is none or the
    // request could not be sent.
    bool reactivate();
    // Whether the noted window is the active one now.
    bool isActive() const;
    // Ctrl+V to the active window.
    bool sendPaste();

    // Whether a window id is one of this application's windows.
    static bool isOwnWindow(quint64 window);

private:
    SyntheticInput& input;
    std::optional<quint64> target;
};
