#pragma once

#include "KivCapture/OverlayHost.h"

// Opens the selection overlay on the desktop's screens for the capture controller, and warms it.
// Main thread.
class DesktopOverlayHost final : public OverlayHost {
public:
    static DesktopOverlayHost& shared();

    std::shared_ptr<OverlaySessionLink> create(Request request) override;
    void prewarm() override;
    void rewarm() override;
    void showGhost(double maxAge) override;
    bool isOverlayWindow(const QObject* window) const override;

private:
    DesktopOverlayHost();
};
