#pragma once

#include "Platform/SyntheticInput.h"

// Synthetic input through the XTest extension, focus through the window manager's
// _NET_ACTIVE_WINDOW (EWMH).
class X11SyntheticInput final : public SyntheticInput {
public:
    bool isAvailable() const override;
    bool scroll(int vertical, int horizontal) override;
    bool movePointer(const QPoint& rootPixel) override;
    bool isKeyDown(quint32 virtualKey) const override;
    bool pressKey(quint32 virtualKey, Qt::KeyboardModifiers modifiers) override;
    std::optional<quint64> activeWindow() const override;
    bool activateWindow(quint64 window) override;
};
