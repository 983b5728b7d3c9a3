#include "Vantle/Lifecycle/QuietMoment.h"

#include "KivCapture/CaptureController.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivPlus/PlusTools.h"
#include "Platform/X11OwnWindows.h"
#include "Vantle/AppDelegate.h"

#include <QApplication>
#include <QWidget>

bool QuietMoment::now()
{
    const AppDelegate* delegate = AppDelegate::current();
    if (delegate && (delegate->busy || delegate->countdown))
        return false;
    // The selection overlay is no popup or modal window of ours: a question that came up over it
    // would take the keyboard in the middle of a selection.
    if (CaptureController::shared().isBusy() || OCRController::shared().isRunning())
        return false;
    // The overlay, the screen inspector and a text grab's result hold Escape while they are up.
    if (HotkeyCenter::shared().escapeOwnerCount() > 0)
        return false;
    // Marked from a capture's start until a little after its delivery, and while a text grab is
    // read or an editor renders.
    if (ForegroundWork::busy())
        return false;
    // Every capture of a recording becomes a step: the user is going through a flow of captures.
    const PlusTools& tools = PlusTools::shared();
    if (tools.stepsRecording && tools.stepsRecording())
        return false;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    // An editor or a tool window on the screen is work under way: a question that came up over it
    // would take the next click or drag.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (isWorkWindow(window))
            return false;
    }
    return true;
}

bool QuietMoment::isWorkWindow(const QWidget* window)
{
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    // Home and the welcome window wait for the user, and are no work of theirs; nor is the
    // question itself.
    if (X11OwnWindows::isExcludedFromCapture(window->windowHandle()))
        return false;
    const QString name = window->objectName();
    return name != QLatin1String("KivWelcomeWindow") && name != QLatin1String("KivUsageConsent");
}
