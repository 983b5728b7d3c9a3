#pragma once

#include "KivPlus/Kit/DotGrid.h"

#include <QPointer>
#include <QTimer>

class GifModel;

// The GIF window's live preview over the dotted backdrop: before and after as the file will show
// them, ticking on the wall clock, with the wipe's divider bar.
class GifPreview : public DotGrid {
    Q_OBJECT
public:
    explicit GifPreview(GifModel& model, QWidget* parent = nullptr);

    // Progress at wall-clock `seconds` (since the epoch).
    double progressAt(double seconds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<GifModel> model;
    QTimer tick;
};
