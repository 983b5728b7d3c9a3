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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model;
    QString shown;
};
