#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class KitClock;

// What the text grab uses of the desktop and of the shell: the clipboard, toasts, the paste route
// back into the window the grab started from, and opening links. standard() is the real set; the
// shell fills the paste route, a test replaces entries.
struct TextGrabServices {
    KitClock* clock = nullptr;
    // Puts text, and PNG data when given, on the clipboard in one offer.
    std::function<void(const QString& text, const std::optional<QByteArray>& png)> putOnClipboard;
    std::function<void(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
        double duration, const std::optional<QString>& actionTitle, std::function<void()> action)>
        showToast;
    std::function<bool()> isSandboxed;

    // The paste route: the window active when the grab started is noted, given the focus back,
    // checked, and sent Ctrl+V.
    std::function<void()> rememberPasteTarget;
    std::function<bool()> reactivatePreviousWindow;
    std::function<bool()> previousWindowIsActive;
    std::function<void()> sendPasteKeys;
    std::function<bool()> canPaste;
    std::function<void()> promptPastePermission;

    std::function<void(const QUrl&)> openURL;

    KitClock& timer() const;
    void toast(const QString& title, const std::optional<QString>& subtitle = std::nullopt) const;

    static TextGrabServices standard();
    // The set every text-grab object uses unless given its own.
    static TextGrabServices& shared();
};
