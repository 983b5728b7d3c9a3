#pragma once

#include <QList>
#include <QWidget>

class DragTile;
class EditorModel;
class EditorTitleName;
class IconToolButton;
class ReadoutButton;
class TitleColorButton;
class UnsavedBadge;

// The 48-px bar across the top of the editor: the export buttons, the drag-out tile, the name
// with its unsaved badge, the colour under the pointer and the size and zoom readouts.
class EditorTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit EditorTitleBar(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the model; only what changed repaints.
    void refresh();

    const QList<IconToolButton*>& actionButtons() const { return actions; }
    EditorTitleName* titleName() const { return name; }
    UnsavedBadge* unsavedBadge() const { return badge; }
    TitleColorButton* colorButton() const { return color; }
    DragTile* dragTile() const { return tile; }
    ReadoutButton* sizeReadout() const { return sizeButton; }
    ReadoutButton* zoomReadout() const { return zoomButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model;
    QList<IconToolButton*> actions;
    DragTile* tile;
    EditorTitleName* name;
    UnsavedBadge* badge;
    TitleColorButton* color;
    ReadoutButton* sizeButton;
    ReadoutButton* zoomButton;
};
