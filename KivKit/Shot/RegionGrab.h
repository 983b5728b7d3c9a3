#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/ShotContext.h"

#include <QImage>
#include <QList>
#include <QRectF>

// What a text-grab region request hands to the text grab.
struct RegionGrab {
    // The grabbed pixels of the selected regions.
    QList<QImage> images;
    // Pixels per point.
    double scale = 1.0;
    // The selected rectangle on screen.
    QRectF rect;
    bool keepImage = false;
    bool pasteDirectly = false;
    OCRCaptureMode mode = OCRCaptureMode::area;
    ShotContext context;
};
