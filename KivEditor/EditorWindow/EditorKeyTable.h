#pragma once

#include <QString>
#include <Qt>

#include <optional>

// What a key equivalent of the editor window does.
enum class EditorKeyCommand {
    copyAndClose, // closes when the close-after-export setting is on
    copyKeep,
    save,
    saveAndClose,
    saveAs,
    upload,
    shareLink,
    undo,
    redo,
    mergeIntoImage,
    rotate,
    beautify,
    fitToWindow,
    actualSize,
    zoomToSelection,
    zoomIn,
    zoomOut,
    appendCapture,
    pasteOnTop,
    previousShot,
    resizeImage,
    print,
    bringForward,
    sendBackward,
    duplicate,
    close,
};

// The editor window's key table. Ctrl stands for the command key, Alt for option and Super
// (Meta) for control; combinations with Super are never the editor's.
namespace EditorKeyTable {

// `keyText` is the key's level-0 symbol (the character without modifiers), lower-cased; `key` is
// only read for F2. `textActive`: a text field or the canvas's text editor has the keyboard, and
// the text keys (copy, paste, cut, select all, undo, redo) stay its own.
std::optional<EditorKeyCommand> command(
    int key, const QString& keyText, Qt::KeyboardModifiers modifiers, bool textActive);

// Whether the command runs again for each repeat of a held key: a step that one goes on with
// (undo, zoom, stacking, a quarter turn). Every other command runs once per press: holding Ctrl+S
// must not save a copy for every repeat.
bool repeatsWhileHeld(EditorKeyCommand command);

} // namespace EditorKeyTable
