/*
 * Binds the service entries to the real desktop calls and covers two unset ones: a null clock
 * means the system clock, and an unset showToast means no toast. standard() leaves four
 * paste-route entries empty; they must be filled before use, since calling an empty std::function
 * throws.
 */
#include "KivOCR/TextGrab/TextGrabServices.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/UI/ToastCenter.h"

#include <QDesktopServices>

KitClock& TextGrabServices::timer() const
{
    return clock ? *clock : KitClock::system();
}

void TextGrabServices::toast(const QString& title, const std::optional<QString>& subtitle) const
{
    if (showToast)
        showToast(title, subtitle, KivMood::error, 5.0, std::nullopt, {});
}

TextGrabServices TextGrabServices::standard()
{
    TextGrabServices s;
    s.putOnClipboard = &Clipboard::copyText;
    s.showToast
        = [](const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
              const std::optional<QString>& actionTitle, std::function<void()> action) {
              ToastCenter::shared().show(title, subtitle, mood, duration, actionTitle, std::move(action));
          };
    s.isSandboxed = &Distribution::isSandboxed;
    s.canPaste = &ScreenPermission::canPaste;
    s.promptPastePermission = &ScreenPermission::promptAccessibility;
    s.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return s;
}

TextGrabServices& TextGrabServices::shared()
{
    // Built on the first call and returned by reference, so replacing an entry affects everyone
    // who uses the shared set.
    static TextGrabServices services = standard();
    return services;
}
