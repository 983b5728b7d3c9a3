#pragma once

#include <QWidget>

class EditorModel;

// The pointer's position on the image and the size of the box being drawn or selected, in the
// shown unit; "—" when there is neither. Display only.
class CoordinateHUD : public QWidget {
    Q_OBJECT
public:
    explicit CoordinateHUD(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the readouts; repaints only when the text changes, keeping its bottom-right corner
    // in place when its width changes.
    void refresh();
    QString text() const { return shown; }

    QSize sizeHint() const override;
    // The width the readout may take for this image: a position as long as the image allows. Room
    // of that width is kept free beside it, so a moving pointer never pushes it over its neighbours.
    int widestWidth() const;
    // The room its neighbours leave it; a wider text asks its parent to lay them out again.
    void setRoom(int width) { room = width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(const QString& text) const;

    EditorModel& model;
    QString shown;
    int room = 0;
};
