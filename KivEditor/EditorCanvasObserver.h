#pragma once

#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

// What an editor model tells the canvas that shows it. The canvas implements it and registers
// itself with the model; the model calls it only while the canvas exists.
class EditorCanvasObserver {
public:
    virtual ~EditorCanvasObserver() = default;
    virtual void documentDidChange() = 0;
    virtual void documentDidChangeLive() = 0;
    virtual void selectionDidChange(const QSet<QUuid>& old, const QSet<QUuid>& now) = 0;
    virtual void regionDidChange(const std::optional<QRectF>& old, const std::optional<QRectF>& now) = 0;
    virtual void toolDidChange() = 0;
    // Finishes and commits an in-place text edit.
    virtual void endTextEditing() = 0;
    virtual void redrawAll() = 0;
};
