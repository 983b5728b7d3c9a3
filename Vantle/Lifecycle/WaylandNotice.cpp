/*
 * Tells the user, in the current language, why capture is off under XWayland, and writes the same
 * to the log. A process-wide flag limits both to the first call made in a Wayland session.
 */
#include "Vantle/Lifecycle/WaylandNotice.h"

#include "KivKit/Language/Lang.h"
#include "Platform/DisplaySession.h"
#include "Platform/Log.h"

#include <atomic>

namespace WaylandNotice {

QString title()
{
    return Lang::pick(QStringLiteral("Screen capture is off in this Wayland session"),
        QStringLiteral("Không chụp được màn hình trong phiên Wayland này"));
}

QString subtitle()
{
    return Lang::pick(QStringLiteral("Through XWayland Vantle sees only X11 windows: Wayland windows would "
                                     "come out black, and shortcuts work only while an X11 window has focus. "
                                     "Log in to an X11 session to capture."),
        QStringLiteral("Qua XWayland, Vantle chỉ thấy cửa sổ X11: cửa sổ Wayland sẽ ra màu đen, và phím tắt "
                       "chỉ chạy khi một cửa sổ X11 đang được chọn. Hãy đăng nhập phiên X11 để chụp."));
}

bool showIfNeeded(const Toast& toast)
{
    static std::atomic<bool> shown { false };
    // The session test comes first, so a call outside Wayland does not use up the flag. exchange
    // returns the old value, so of two simultaneous callers just one goes on.
    if (!DisplaySession::isWaylandSession() || shown.exchange(true))
        return false;
    qCWarning(lcApp) << "Wayland session through XWayland: screen capture reported as not granted; "
                        "Wayland windows cannot be grabbed and shortcuts fire only while an X11 window "
                        "has focus";
    // An empty toast still leaves the flag set and returns true.
    if (toast)
        toast(title(), subtitle());
    return true;
}

} // namespace WaylandNotice
