#pragma once

#include "KivEditor/EditorWindow/EditorCanvasAccess.h"

#include <QImage>
#include <QWidget>

class EditorWindowController;

// A plain view of the annotated shot, fitted into the window, where the editing canvas is not
// part of the build: the window's exports, menus and keys all work around it.
class EditorCanvasPlaceholder final : public QWidget, public EditorCanvasAccess {
    Q_OBJECT
public:
    explicit EditorCanvasPlaceholder(EditorWindowController& controller, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void endTextEditing() override { }
    QWidget* textEditor() const override { return nullptr; }
    bool userZoomed() const override { return zoomedByUser; }
    void setUserZoomed(bool value) override { zoomedByUser = value; }
    void fitToWindow() override;
    void fitRect(const QRectF& rect, std::optional<double> zoom, double maximum) override;
    void zoomToActualSize() override;
    void zoomToSelection() override;
    void setZoom(double zoom) override;
    void redraw() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double fitZoom(const QSizeF& size, double maximum) const;

    EditorWindowController& owner;
    QImage flattened;
    int flattenedVersion = -1;
    bool zoomedByUser = false;
};
