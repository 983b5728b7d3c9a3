#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivKit/Hotkeys/KeyCombo.h"

#include <QString>

// The global shortcuts of the application, in declaration order; the order fixes each one's
// hotkey id (position + 1), the order of registration and the order of the conflict search.
enum class HotkeyAction {
    captureArea,
    captureFullscreen,
    captureWindow,
    captureScrolling,
    repeatArea,
    ocr,
    openClipboard,
    openLast,
    colorPicker,
    stepsRecord,
    search,
};

template <> struct RawCases<HotkeyAction> {
    static constexpr std::array<std::pair<HotkeyAction, const char*>, 11> table { {
        { HotkeyAction::captureArea, "captureArea" },
        { HotkeyAction::captureFullscreen, "captureFullscreen" },
        { HotkeyAction::captureWindow, "captureWindow" },
        { HotkeyAction::captureScrolling, "captureScrolling" },
        { HotkeyAction::repeatArea, "repeatArea" },
        { HotkeyAction::ocr, "ocr" },
        { HotkeyAction::openClipboard, "openClipboard" },
        { HotkeyAction::openLast, "openLast" },
        { HotkeyAction::colorPicker, "colorPicker" },
        { HotkeyAction::stepsRecord, "stepsRecord" },
        { HotkeyAction::search, "search" },
    } };
};

namespace HotkeyActions {

// Position in declaration order + 1.
int hotkeyID(HotkeyAction action);
// The action of a hotkey id 1…11; none for any other id.
std::optional<HotkeyAction> fromHotkeyID(int id);
KeyCombo defaultCombo(HotkeyAction action);
// The action's title in the current interface language.
QString title(HotkeyAction action);

} // namespace HotkeyActions

inline size_t qHash(HotkeyAction action, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(action), seed);
}
