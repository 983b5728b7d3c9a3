/*
 * Turns a lost focus into at most one notice per tool and run: noteFocusTaken holds the match,
 * takeReport consumes it, and showToast words it for the user.
 */
#include "KivCapture/HotkeyClashNotice.h"

#include "KivKit/Language/Lang.h"

const std::array<std::pair<const char*, const char*>, 5>& HotkeyClashNotice::competingTools()
{
    static const std::array<std::pair<const char*, const char*>, 5> tools { {
        { "flameshot", "Flameshot" },
        { "spectacle", "Spectacle" },
        { "ksnip", "ksnip" },
        { "gnome-screenshot", "GNOME Screenshot" },
        { "shutter", "Shutter" },
    } };
    return tools;
}

void HotkeyClashNotice::noteFocusTaken(const QString& identifier)
{
    // The match is case-sensitive: "flameshot-x" gives "Flameshot", but "Flameshot" matches
    // nothing. An unknown identifier leaves an earlier match in place.
    for (const auto& [prefix, name] : competingTools()) {
        if (identifier.startsWith(QLatin1String(prefix))) {
            competing = QString::fromUtf8(name);
            return;
        }
    }
}

std::optional<QString> HotkeyClashNotice::takeReport()
{
    if (!competing)
        return std::nullopt;
    // Emptied before the repeat check, so a tool already reported does not linger into the next
    // overlay.
    const QString name = *std::exchange(competing, std::nullopt);
    if (reported.contains(name))
        return std::nullopt;
    reported.insert(name);
    return name;
}

// Calls show at once; toastDelaySeconds is not applied here, so any wait is up to the caller.
void HotkeyClashNotice::showToast(
    const QString& name, const ShowToast& show, std::function<void()> openShortcutSettings)
{
    show(Lang::pick(name + QStringLiteral(" uses the same shortcut"),
             name + QStringLiteral(" cũng dùng phím tắt này")),
        Lang::pick(QStringLiteral("Both apps open at once. Change the shortcut in one of them."),
            QStringLiteral("Hai app cùng bật lên một lúc. Hãy đổi phím tắt ở một trong hai app.")),
        toastSeconds, Lang::pick(QStringLiteral("Change"), QStringLiteral("Đổi phím")),
        std::move(openShortcutSettings));
}
