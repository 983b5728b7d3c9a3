/*
 * Maps one key press to a change of the inspector's state or to an Effect for the view. Cases that
 * leave the switch by break share the ending, which rebuilds the live marks and asks for a redraw.
 * Copies, stops and keys passed on return early and skip it. Return, Escape and the arrows act
 * differently while there is a selection.
 */
#include "KivFloat/InspectorView/InspectorState.h"

#include "KivFloat/EdgeFinder.h"

InspectorState::Effect InspectorState::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool command = modifiers & Qt::ControlModifier;
    const bool option = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    Effect effect;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selection) {
            marks << MeasureMark::ofBox(*selection, false);
            selection.reset();
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift-Tab arrives as Backtab (and sometimes as Tab with Shift).
        effect.copy = pointColor(key == Qt::Key_Backtab || shift);
        return effect;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        removeLast();
        break;
    case Qt::Key_Escape:
        // Escape works in two steps: the first press drops the selection, the next ends the
        // inspection.
        if (!selection) {
            effect.stop = true;
            return effect;
        }
        selection.reset();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Without a selection, Left and Right do the same: they limit the spans to horizontal, or
        // go back to both when already horizontal.
        if (selection)
            nudge(key == Qt::Key_Left ? -1 : 1, 0, command, shift);
        else
            axis = axis == MeasureAxis::horizontal ? MeasureAxis::both : MeasureAxis::horizontal;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // y grows downwards: up moves (or, with command, shrinks) by −1.
        if (selection)
            nudge(0, key == Qt::Key_Up ? -1 : 1, command, shift);
        else
            axis = axis == MeasureAxis::vertical ? MeasureAxis::both : MeasureAxis::vertical;
        break;
    case Qt::Key_W:
    case Qt::Key_Q:
    case Qt::Key_Period:
        if (command) {
            effect.stop = true;
            return effect;
        }
        effect.passOn = true;
        return effect;
    case Qt::Key_S:
    case Qt::Key_D:
        // S and D belong to the inspector only with Alt. S puts a vertical guide at the pointer's
        // column, D a horizontal one at its row: with sx 2, a pointer at (50.3, 20) gives 100 or
        // 40.
        if (!option) {
            effect.passOn = true;
            return effect;
        }
        if (pointer) {
            const QPoint at = pixel(*pointer);
            guides << (key == Qt::Key_S ? GuideLine { true, double(at.x()) } : GuideLine { false, double(at.y()) });
        }
        break;
    case Qt::Key_A:
        if (selection && buffer)
            selection = EdgeFinder::autoFit(*buffer, tolerance, *selection);
        break;
    case Qt::Key_L:
        effect.toggleLoupe = true;
        break;
    case Qt::Key_C:
        effect.copy = selectionOrPointColor();
        return effect;
    case Qt::Key_BracketLeft:
        // Moves all four sides by one pixel, so width and height change by two.
        resizeSelection(-1);
        break;
    case Qt::Key_BracketRight:
        resizeSelection(1);
        break;
    default:
        effect.passOn = true;
        return effect;
    }
    // Runs after the switch so that a new axis shows at once, without waiting for the pointer to
    // move.
    updateLive(shift);
    effect.redisplay = true;
    return effect;
}
