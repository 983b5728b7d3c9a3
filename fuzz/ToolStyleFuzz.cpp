// Any bytes as a tool's remembered drawing style: what reads has usable numbers and keeps them
// through a save and a reload.
#include "FuzzSupport.h"

#include "KivEditor/ToolStyle.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const std::optional<ToolStyle> style = ToolStyle::fromJson(FuzzSupport::bytes(data, size));
    if (!style)
        return 0;
    for (const double value : { style->width, style->fill, style->corner, style->fontSize, style->block,
             style->dim, style->factor, style->smooth }) {
        if (!std::isfinite(value))
            std::abort();
    }
    const std::optional<ToolStyle> again
        = ToolStyle::fromJson(QJsonDocument(style->toJson()).toJson(QJsonDocument::Compact));
    if (!again || !(*again == *style))
        std::abort();
    return 0;
}
