#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivKit/UI/SVGPiece.h"

#include <QList>
#include <QString>

#include <optional>

// The pages of the settings window, in sidebar order; callers name a page by its stored value.
// `automation` is stored as "auto" (the word itself is taken in C++).
enum class SettingsTab { general, keys, save, upload, privacy, automation, about };

template <> struct RawCases<SettingsTab> {
    static constexpr std::array<std::pair<SettingsTab, const char*>, 7> table { {
        { SettingsTab::general, "general" },
        { SettingsTab::keys, "keys" },
        { SettingsTab::save, "save" },
        { SettingsTab::upload, "upload" },
        { SettingsTab::privacy, "privacy" },
        { SettingsTab::automation, "auto" },
        { SettingsTab::about, "about" },
    } };
};

namespace SettingsTabs {

// The page a name stands for: a stored value or one of the other names pages are known by
// ("shortcuts", "s3", "info", …), compared after lower-casing and without trimming; none for no
// name, an empty one or any other.
std::optional<SettingsTab> parse(const std::optional<QString>& name);

// The sidebar title in the current interface language.
QString title(SettingsTab tab);

// The sidebar icon on the 24-unit grid (the symbol name first, then its drawing).
const QList<SVGPiece>& icon(SettingsTab tab);

} // namespace SettingsTabs
