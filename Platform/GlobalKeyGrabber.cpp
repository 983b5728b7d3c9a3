#include "GlobalKeyGrabber.h"

#include "X11KeyGrabber.h"

namespace {

// Where there is no X server there is nothing to grab from: every combination is refused, so the
// callers see the same failure as for a combination another program holds.
class UnavailableKeyGrabber final : public GlobalKeyGrabber {
public:
    GrabResult grab(int, quint32, Qt::KeyboardModifiers) override { return GrabResult::unavailable; }
    void ungrab(int) override { }
    bool isGrabbed(int) const override { return false; }
    bool isHeldElsewhere(quint32, Qt::KeyboardModifiers) override { return false; }
};

} // namespace

std::unique_ptr<GlobalKeyGrabber> GlobalKeyGrabber::createDefault()
{
    if (X11KeyGrabber::isSupported())
        return std::make_unique<X11KeyGrabber>();
    return std::make_unique<UnavailableKeyGrabber>();
}
