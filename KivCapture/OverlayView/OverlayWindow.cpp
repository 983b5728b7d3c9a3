/*
 * Builds the frameless, stay-on-top widget that the overlay draws in, and tells such windows apart
 * from others. The constructor creates the native window at once, because both the capture
 * exclusion and the marker property are set on its QWindow.
 */
#include "KivCapture/OverlayView/OverlayWindow.h"

#include "Platform/X11OwnWindows.h"

#include <QWindow>

namespace OverlayWindowLocal {
constexpr char overlayProperty[] = "vantleOverlayWindow";
}
using namespace OverlayWindowLocal;

OverlayWindow::OverlayWindow(const QRectF& frame, bool translucent)
    : QWidget(nullptr,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint)
    , translucent(translucent)
{
    setObjectName(QStringLiteral("KivOverlayWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground, true);
    else
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
    // Rounds outwards, so a frame with fractional edges is still covered in full.
    setGeometry(frame.toAlignedRect());
    poolFrame = frame;
    // Made now, so that the first overlay only maps it.
    winId();
    if (QWindow* handle = windowHandle()) {
        X11OwnWindows::setExcludedFromCapture(handle, true);
        handle->setProperty(overlayProperty, true);
    }
}

// An object may be the widget or its QWindow: the cast recognises the first, the property the
// second. Null gives false.
bool OverlayWindow::isOverlayWindow(const QObject* object)
{
    if (qobject_cast<const OverlayWindow*>(object))
        return true;
    return object && object->property(overlayProperty).toBool();
}
