#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

// Another screenshot tool bound to the same shortcut opens its own capture on the same key press
// and takes the focus from the overlay. The overlay tells who took it; a known tool is remembered
// for the overlay that is open and named to the user once per run after that overlay has ended.
// Main thread.
class HotkeyClashNotice {
public:
    // Window-class prefixes of other screenshot tools with the name shown to the user; the first
    // entry whose prefix begins the identifier wins.
    static const std::array<std::pair<const char*, const char*>, 5>& competingTools();

    // The overlay lost the focus early to the application with this identifier.
    void noteFocusTaken(const QString& identifier);
    // The tool to report now that the overlay has ended, once per run: none when there is nothing
    // new. Clears what the overlay noted either way.
    std::optional<QString> takeReport();

    const std::optional<QString>& competingApp() const { return competing; }
    const QSet<QString>& clashReported() const { return reported; }

    // The toast naming the tool; "Change" opens the shortcut settings.
    using ShowToast = std::function<void(const QString& title, const QString& subtitle, double duration,
        const QString& actionTitle, std::function<void()> action)>;
    static void showToast(
        const QString& name, const ShowToast& show, std::function<void()> openShortcutSettings);

    static constexpr double toastDelaySeconds = 0.4;
    static constexpr double toastSeconds = 8.0;

private:
    std::optional<QString> competing;
    QSet<QString> reported;
};
