#include "KivEditor/DevicePixels.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace DevicePixels {

double ratio(const QPainter& painter)
{
    // Qt scales by the ratio only from 1 upwards.
    const QPaintDevice* device = painter.device();
    return device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
}

QTransform transform(const QPainter& painter)
{
    // The combined transform holds the device's ratio already; the device transform adds the
    // widget's place in its window's buffer on top.
    return painter.combinedTransform();
}

} // namespace DevicePixels
