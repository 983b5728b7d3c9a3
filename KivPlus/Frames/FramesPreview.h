#pragma once

#include "KivPlus/Kit/DotGrid.h"

#include <QImage>
#include <QString>

// The frames window's preview: the latest preview image fitted into the area with 32 points of
// padding over the dotted backdrop, and the size Save would write in its top-right corner.
class FramesPreview : public DotGrid {
    Q_OBJECT
public:
    explicit FramesPreview(QWidget* parent = nullptr);

    void display(const QImage& image, const QString& size);
    const QString& sizeText() const { return size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
    QString size;
};
