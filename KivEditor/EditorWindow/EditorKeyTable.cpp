/*
 * Turns a key press in the editor window into a command, or into nothing when the press is not the
 * editor's. The command function drops irrelevant modifiers, settles F2, refuses presses without
 * Ctrl, leaves the text keys to an active text field, and only then searches a fixed table. A
 * caller that gets a command can ask repeatsWhileHeld whether a held key may run it again.
 */
#include "KivEditor/EditorWindow/EditorKeyTable.h"

#include <array>

namespace EditorKeyTableLocal {

// Leaves out flags such as the keypad one, so Ctrl with the keypad's plus still equals a plain
// Ctrl row.
constexpr Qt::KeyboardModifiers keyTableModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

struct KeyRow {
    const char* text;
    Qt::KeyboardModifiers modifiers;
    EditorKeyCommand command;
};

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers altCtrl = Qt::AltModifier | Qt::ControlModifier;

// Modifiers must match exactly, so Ctrl+Alt+C finds no row. Because the text is the unshifted
// character, Shift+Ctrl with the plus key can arrive as "=" with Shift, which has its own row.
// Adding a row means raising the array size too.
const std::array<KeyRow, 28> keyRows { {
    { "c", ctrl, EditorKeyCommand::copyAndClose },
    { "c", shiftCtrl, EditorKeyCommand::copyKeep },
    { "s", ctrl, EditorKeyCommand::save },
    { "s", altCtrl, EditorKeyCommand::saveAndClose },
    { "s", shiftCtrl, EditorKeyCommand::saveAs },
    { "e", ctrl, EditorKeyCommand::upload },
    { "e", shiftCtrl, EditorKeyCommand::shareLink },
    { "z", ctrl, EditorKeyCommand::undo },
    { "z", shiftCtrl, EditorKeyCommand::redo },
    { "r", shiftCtrl, EditorKeyCommand::mergeIntoImage },
    { "r", ctrl, EditorKeyCommand::rotate },
    { "b", ctrl, EditorKeyCommand::beautify },
    { "1", ctrl, EditorKeyCommand::fitToWindow },
    { "0", ctrl, EditorKeyCommand::actualSize },
    { "2", ctrl, EditorKeyCommand::zoomToSelection },
    { "=", ctrl, EditorKeyCommand::zoomIn },
    { "+", ctrl, EditorKeyCommand::zoomIn },
    { "=", shiftCtrl, EditorKeyCommand::zoomIn },
    { "-", ctrl, EditorKeyCommand::zoomOut },
    { "a", ctrl, EditorKeyCommand::appendCapture },
    { "v", ctrl, EditorKeyCommand::pasteOnTop },
    { "[", ctrl, EditorKeyCommand::previousShot },
    { "i", altCtrl, EditorKeyCommand::resizeImage },
    { "p", ctrl, EditorKeyCommand::print },
    { "]", altCtrl, EditorKeyCommand::bringForward },
    { "[", altCtrl, EditorKeyCommand::sendBackward },
    { "d", ctrl, EditorKeyCommand::duplicate },
    { "w", ctrl, EditorKeyCommand::close },
} };

} // namespace EditorKeyTableLocal

namespace EditorKeyTable {

std::optional<EditorKeyCommand> command(
    int key, const QString& keyText, Qt::KeyboardModifiers modifiers, bool textActive)
{
    using namespace EditorKeyTableLocal;
    const Qt::KeyboardModifiers mods = modifiers & keyTableModifiers;
    if (key == Qt::Key_F2)
        return mods == Qt::NoModifier ? std::optional(EditorKeyCommand::upload) : std::nullopt;
    // Each table row includes Ctrl, so other presses can stop here.
    if (!mods.testFlag(Qt::ControlModifier) || keyText.isEmpty())
        return std::nullopt;
    const QString text = keyText.toLower();
    if (textActive) {
        // The length test is needed because contains would also accept a longer run such as "cv".
        // Shift lifts this rule: Shift+Ctrl+C still gives copyKeep while text is being edited.
        static const QString textKeys = QStringLiteral("cvxaz");
        if (text.size() == 1 && textKeys.contains(text) && !mods.testFlag(Qt::ShiftModifier))
            return std::nullopt;
        // Catches Shift+Ctrl+Z, which the test above lets through, so redo stays with the text as
        // well.
        if (text == QLatin1String("z"))
            return std::nullopt;
    }
    for (const KeyRow& row : keyRows) {
        if (mods == row.modifiers && text == QLatin1String(row.text))
            return row.command;
    }
    return std::nullopt;
}

bool repeatsWhileHeld(EditorKeyCommand command)
{
    switch (command) {
    case EditorKeyCommand::undo:
    case EditorKeyCommand::redo:
    case EditorKeyCommand::zoomIn:
    case EditorKeyCommand::zoomOut:
    case EditorKeyCommand::bringForward:
    case EditorKeyCommand::sendBackward:
    case EditorKeyCommand::rotate:
        return true;
    // A command added later runs once per press unless it is listed above.
    default:
        return false;
    }
}

} // namespace EditorKeyTable
