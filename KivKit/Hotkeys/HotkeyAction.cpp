/*
 * Maps each shortcut action to its numeric id, its default key combination and its title. The ids
 * come straight from the enum's position, so the enum, the RawCases table and both id functions
 * depend on one another: the table's size is the upper bound for a valid id. The two switches must
 * gain a case whenever an action is added.
 */
#include "KivKit/Hotkeys/HotkeyAction.h"

#include "KivKit/Language/Lang.h"

namespace HotkeyActions {

// The first action, captureArea, has enum value 0 and gets id 1; the last, search, has value 10
// and gets id 11. Reordering the enum changes these ids, but not the stored settings, which use
// the raw names.
int hotkeyID(HotkeyAction action)
{
    return static_cast<int>(action) + 1;
}

std::optional<HotkeyAction> fromHotkeyID(int id)
{
    // The range check must come before the cast, which would otherwise yield an enum value that
    // names no action. With 11 table entries, ids 0 and 12 both give none.
    if (id < 1 || id > static_cast<int>(RawCases<HotkeyAction>::table.size()))
        return std::nullopt;
    return static_cast<HotkeyAction>(id - 1);
}

// The defaults must differ from one another, since two actions cannot share one grab. Key code 21
// serves three actions, told apart by command alone, option with command, and shift with command.
KeyCombo defaultCombo(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::captureArea:
        return { 21, KeyCombo::command };
    case HotkeyAction::captureFullscreen:
        return { 23, KeyCombo::command };
    case HotkeyAction::captureWindow:
        return { 22, KeyCombo::command };
    case HotkeyAction::captureScrolling:
        return { 21, KeyCombo::option | KeyCombo::command };
    case HotkeyAction::repeatArea:
        return { 21, KeyCombo::shift | KeyCombo::command };
    case HotkeyAction::ocr:
        return { 20, KeyCombo::command };
    case HotkeyAction::openClipboard:
        return { 9, KeyCombo::shift | KeyCombo::command };
    case HotkeyAction::openLast:
        return { 29, KeyCombo::shift | KeyCombo::command };
    case HotkeyAction::colorPicker:
        return { 8, KeyCombo::control | KeyCombo::command };
    case HotkeyAction::stepsRecord:
        return { 22, KeyCombo::shift | KeyCombo::command };
    case HotkeyAction::search:
        return { 3, KeyCombo::shift | KeyCombo::command };
    }
    // Reached only by a value that is not a listed action; it gets the same combination as
    // captureArea.
    return { 21, KeyCombo::command };
}

QString title(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::captureArea:
        return Lang::pick(QStringLiteral("Capture area"), QStringLiteral("Chụp một vùng"));
    case HotkeyAction::captureFullscreen:
        return Lang::pick(QStringLiteral("Capture full screen"), QStringLiteral("Chụp toàn màn hình"));
    case HotkeyAction::captureWindow:
        return Lang::pick(QStringLiteral("Capture active window"), QStringLiteral("Chụp cửa sổ đang mở"));
    case HotkeyAction::captureScrolling:
        return Lang::pick(QStringLiteral("Scrolling capture"), QStringLiteral("Chụp trang dài (cuộn)"));
    case HotkeyAction::repeatArea:
        return Lang::pick(QStringLiteral("Repeat last area"), QStringLiteral("Chụp lại vùng lần trước"));
    case HotkeyAction::ocr:
        return Lang::pick(QStringLiteral("Grab text / scan QR"), QStringLiteral("Lấy chữ / quét QR"));
    case HotkeyAction::openClipboard:
        return Lang::pick(QStringLiteral("Open image from clipboard"), QStringLiteral("Mở ảnh từ clipboard"));
    case HotkeyAction::openLast:
        return Lang::pick(QStringLiteral("Reopen latest shot"), QStringLiteral("Mở lại ảnh gần nhất"));
    case HotkeyAction::colorPicker:
        return Lang::pick(QStringLiteral("Pick color on screen"), QStringLiteral("Chọn màu trên màn hình"));
    case HotkeyAction::stepsRecord:
        return Lang::pick(
            QStringLiteral("Record step-by-step guide"), QStringLiteral("Ghi hướng dẫn từng bước"));
    case HotkeyAction::search:
        return Lang::pick(QStringLiteral("Find shots by text…"), QStringLiteral("Tìm ảnh theo chữ…"));
    }
    return {};
}

} // namespace HotkeyActions
