#include "KivPlus/Kit/PlusColors.h"

#include "KivKit/UI/Theme.h"

namespace PlusColors {

const Ed::DynamicColor& limeText()
{
    // 7 : 1 on white, 6 : 1 on the accent-tinted row of a chosen device.
    static const Ed::DynamicColor color { QColor(0x3F, 0x62, 0x12), Theme::lime() };
    return color;
}

} // namespace PlusColors
