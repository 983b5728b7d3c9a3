#pragma once

#include "KivEditor/EditorDocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <Qt>

#include <optional>

// What the canvas's input rules ask of the view that shows them: redraws, the cursor, the in-place
// text editor, focus and the window's Esc. The canvas view implements it; tests implement it to
// watch the rules without a window.
class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    // Marks image rectangles and view rectangles for redraw.
    virtual void invalidateRects(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) = 0;
    virtual void redrawAll() = 0;
    // The zoom or offset changed: the view follows (text editor layout, model zoom, redraw).
    virtual void viewportChanged() = 0;
    virtual void setCursorShape(Qt::CursorShape shape) = 0;
    virtual void takeFocus() = 0;

    // In-place text editing.
    virtual std::optional<QUuid> editingID() const = 0;
    virtual bool textEditorContains(const QPointF& view) const = 0;
    virtual void beginTextEditing(const QUuid& id, std::optional<EditorDocument::State> before) = 0;
    virtual void endTextEditing() = 0;
    virtual void createTextAnnotation(const QPointF& image) = 0;

    // The Esc the canvas does not use, by the window's Esc setting.
    virtual void performEscape() = 0;
};
