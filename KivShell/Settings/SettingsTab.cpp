/*
 * Maps names to settings pages, and pages to their titles and icons. parse looks through the
 * stored values first and the aliases second, so an alias cannot take over a name that is already
 * a stored value. Titles are picked by language on each call, so text made from them must be asked
 * for again after a language change.
 */
#include "KivShell/Settings/SettingsTab.h"

#include "KivKit/Language/Lang.h"
#include "KivShell/Settings/SettingsIcons.h"
#include "KivShell/Support/ShellIcons.h"

namespace SettingsTabsLocal {

struct Alias {
    const char* name;
    SettingsTab tab;
};

// Names here must be in lower case, because parse compares them exactly with lower-cased input:
// "S3" becomes "s3" and finds the upload page. "automation" is listed because that page is stored
// as "auto". The array size is written by hand and has to change with the list.
constexpr std::array<Alias, 14> aliases { {
    { "shortcuts", SettingsTab::keys },
    { "hotkeys", SettingsTab::keys },
    { "saving", SettingsTab::save },
    { "export", SettingsTab::save },
    { "automation", SettingsTab::automation },
    { "s3", SettingsTab::upload },
    { "uploads", SettingsTab::upload },
    { "capture", SettingsTab::general },
    { "ocr", SettingsTab::general },
    { "text", SettingsTab::general },
    { "kiv", SettingsTab::save },
    { "watermark", SettingsTab::save },
    { "version", SettingsTab::about },
    { "info", SettingsTab::about },
} };

} // namespace SettingsTabsLocal

namespace SettingsTabs {

std::optional<SettingsTab> parse(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    const QString lowered = name->toLower();
    if (lowered.isEmpty())
        return std::nullopt;
    // "Keys" is settled here as "keys"; "Hotkeys" is no stored value and goes on to the aliases,
    // which give the same page.
    if (const auto tab = fromRaw<SettingsTab>(lowered))
        return tab;
    for (const SettingsTabsLocal::Alias& alias : SettingsTabsLocal::aliases) {
        if (lowered == QLatin1String(alias.name))
            return alias.tab;
    }
    return std::nullopt;
}

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return Lang::pick(QStringLiteral("General"), QStringLiteral("Chung"));
    case SettingsTab::keys:
        return Lang::pick(QStringLiteral("Shortcuts"), QStringLiteral("Phím tắt"));
    case SettingsTab::save:
        return Lang::pick(QStringLiteral("Saving"), QStringLiteral("Lưu ảnh"));
    case SettingsTab::upload:
        return QStringLiteral("Upload");
    case SettingsTab::privacy:
        return Lang::pick(QStringLiteral("Privacy"), QStringLiteral("Quyền riêng tư"));
    case SettingsTab::automation:
        return Lang::pick(QStringLiteral("Automation"), QStringLiteral("Tự động hoá"));
    case SettingsTab::about:
        return Lang::pick(QStringLiteral("About"), QStringLiteral("Giới thiệu"));
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new page has no title.
    return {};
}

const QList<SVGPiece>& icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return ShellIcons::gearshape();
    case SettingsTab::keys:
        return SettingsIcons::keyboard();
    case SettingsTab::save:
        return SettingsIcons::squareAndArrowDown();
    case SettingsTab::upload:
        return ShellIcons::icloudAndArrowUp();
    case SettingsTab::privacy:
        return SettingsIcons::handRaised();
    case SettingsTab::automation:
        return SettingsIcons::bolt();
    case SettingsTab::about:
        // About leaves the switch and takes the info circle below, which also serves a value
        // outside the enum.
        break;
    }
    return ShellIcons::infoCircle();
}

} // namespace SettingsTabs
