/*
 * Turns key presses in an editor window into actions on the canvas, the document and the
 * controller. handleKeyEquivalent looks the event up in EditorKeyTable, with the text-editing
 * state as part of the lookup, and hands a command it finds to perform, which dispatches it.
 * Escape has an entry of its own, performEscape, whose effect depends on the side panel first and
 * on a setting second.
 */
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"

#include <QKeyEvent>

// Hooks shared by all editors and empty until assigned, so a caller tests them before use.
std::function<void(EditorWindowController&)> EditorWindowController::resizeSheet;
std::function<void(EditorWindowController&)> EditorWindowController::expandSheet;

bool EditorWindowController::handleKeyEquivalent(QKeyEvent* event)
{
    const std::optional<EditorKeyCommand> command = EditorKeyTable::command(
        event->key(), EditorWindow::keyText(event), event->modifiers(), isTextActive());
    if (!command)
        return false;
    // A repeat of a held key is skipped for commands that must run once per press, yet the result
    // is still true: the key counts as handled for as long as it is held.
    if (!event->isAutoRepeat() || EditorKeyTable::repeatsWhileHeld(*command))
        perform(*command);
    return true;
}

void EditorWindowController::perform(EditorKeyCommand command)
{
    switch (command) {
    case EditorKeyCommand::copyAndClose:
        return copyImage(true, true, false);
    case EditorKeyCommand::copyKeep:
        return copyImage(true, false, false);
    case EditorKeyCommand::save:
        return save();
    case EditorKeyCommand::saveAndClose:
        return saveAndClose();
    case EditorKeyCommand::saveAs:
        return saveAs();
    case EditorKeyCommand::upload:
        return uploadAndCopyLink();
    case EditorKeyCommand::shareLink:
        return copyShareLink();
    case EditorKeyCommand::undo:
        return undo();
    case EditorKeyCommand::redo:
        return redo();
    case EditorKeyCommand::mergeIntoImage:
        return mergeIntoImage();
    case EditorKeyCommand::rotate:
        return rotateClockwise();
    case EditorKeyCommand::beautify:
        return toggleBeautify();
    case EditorKeyCommand::fitToWindow:
        return canvasAccess->fitToWindow();
    case EditorKeyCommand::actualSize:
        return canvasAccess->zoomToActualSize();
    case EditorKeyCommand::zoomToSelection:
        return canvasAccess->zoomToSelection();
    case EditorKeyCommand::zoomIn:
        // The two factors are inverses, so one step in and one step out return to the same zoom: 1
        // × 1.25 = 1.25, then 1.25 × 0.8 = 1.
        return zoomBy(1.25);
    case EditorKeyCommand::zoomOut:
        return zoomBy(1 / 1.25);
    case EditorKeyCommand::appendCapture:
        return startAppendCapture();
    case EditorKeyCommand::pasteOnTop:
        return pasteImageOnTop();
    case EditorKeyCommand::previousShot:
        return openPreviousShot();
    case EditorKeyCommand::resizeImage:
        canvasAccess->endTextEditing();
        // Called through a copy, so the function stays alive even if the hook is reassigned while
        // it runs.
        if (const auto resize = resizeSheet)
            resize(*this);
        return;
    case EditorKeyCommand::print:
        return printImage();
    case EditorKeyCommand::bringForward:
        return document->arrange(editorModel->selection(), true);
    case EditorKeyCommand::sendBackward:
        return document->arrange(editorModel->selection(), false);
    case EditorKeyCommand::duplicate:
        return duplicateSelection();
    case EditorKeyCommand::close:
        if (editorWindow)
            editorWindow->close();
        return;
    }
}

void EditorWindowController::performEscape()
{
    // With the side panel turned to Beautify & Watermark, Escape leaves the panel, not the editor.
    if (editorModel->beautifyOpen()) {
        editorModel->setBeautifyOpen(false);
        return;
    }
    switch (AppSettings::shared().escBehavior()) {
    case EscBehavior::close:
        return closeWindow();
    case EscBehavior::copyAndClose:
        // Text editing ends before the copy, so that the image is not taken with a text box still
        // open.
        canvasAccess->endTextEditing();
        return copyImage(true, true, true);
    case EscBehavior::saveAndClose:
        return saveAndClose();
    }
}

void EditorWindowController::zoomBy(double factor)
{
    canvasAccess->setZoom(editorModel->zoom() * factor);
}

void EditorWindowController::startAppendCapture()
{
    // Set before the capture starts, so the target is in place even if start delivers at once.
    appendTarget = this;
    const auto start = Kiv::shared().startCapture;
    if (start)
        start(CaptureMode::append, std::nullopt);
}

void EditorWindowController::undo()
{
    // A text still being edited is closed first; otherwise the document would step back underneath
    // the open editor.
    canvasAccess->endTextEditing();
    document->undo();
}

void EditorWindowController::redo()
{
    document->redo();
}
