#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class EditorReadoutModel;

// The colour tool's readout: a swatch of the colour under the pointer and its text in the user's
// copy format, or "Point at the image" while the pointer is off the image.
class ColorPickSectionView : public QWidget {
    Q_OBJECT
public:
    ColorPickSectionView(EditorReadoutModel& readouts, QWidget* parent = nullptr);

    void refresh();
    QString text() const;
    std::optional<QColor> shownColor() const { return shown; }

    QSize sizeHint() const override { return QSize(212, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorReadoutModel& readouts;
    std::optional<QColor> shown;
};
