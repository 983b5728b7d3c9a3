#pragma once

#include <QString>

#include <optional>

// The commands of the editor's menus. An item's tag is its command + 1 (tags 1…39).
enum class EditorMenuCommand {
    copyImage,
    copyKeepEditing,
    uploadAndCopyLink,
    pinToScreen,
    save,
    saveElsewhere,
    saveAndClose,
    gifBeforeAfter,
    print,
    openImage,
    openClipboardImage,
    previousShot,
    close,
    undo,
    redo,
    pasteImageOnTop,
    appendCapture,
    duplicate,
    deleteSelection,
    bringForward,
    sendBackward,
    mergeIntoImage,
    rotate,
    resizeImage,
    expandCanvas,
    tool,
    snap,
    hideAnnotations,
    zoomIn,
    zoomOut,
    fitToWindow,
    actualSize,
    zoomToSelection,
    measureInPixels,
    keepOnTop,
    appearance,
    beautify,
    hookItem,
    copyShareLink,
};

namespace EditorMenuCommands {

inline int tag(EditorMenuCommand command)
{
    return static_cast<int>(command) + 1;
}
// The command of a tag; none outside 1…39.
std::optional<EditorMenuCommand> fromTag(int tag);
// The text commands a text field takes over while it has the keyboard: the Qt slot and the
// standard title.
struct StandardCommand {
    const char* slot;
    QString title;
};
std::optional<StandardCommand> standardCommand(EditorMenuCommand command);
// Open Image… and Open Image from Clipboard work with no editor at all.
bool needsEditor(EditorMenuCommand command);

} // namespace EditorMenuCommands
