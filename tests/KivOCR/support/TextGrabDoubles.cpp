#include "TextGrabDoubles.h"

TextGrabDoubles::TextGrabDoubles()
{
    services.clock = &clock;
    services.putOnClipboard = [this](const QString& text, const std::optional<QByteArray>& png) {
        copies.append({ text, png.has_value() && !png->isEmpty() });
    };
    services.showToast = [this](const QString& title, const std::optional<QString>& subtitle, KivMood, double,
                             const std::optional<QString>& action, std::function<void()>) {
        toasts.append({ title, subtitle, action });
    };
    services.isSandboxed = [] { return false; };
    services.canPaste = [this] { return allowPaste; };
    services.promptPastePermission = [] {};
    services.rememberPasteTarget = [] {};
    services.reactivatePreviousWindow = [this] {
        ++reactivations;
        return true;
    };
    services.previousWindowIsActive = [this] { return targetActive; };
    services.sendPasteKeys = [this] { ++pastes; };
    services.openURL = [this](const QUrl& url) { opened.append(url.toString()); };
}
