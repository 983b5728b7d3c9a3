// Any bytes as the stored watermark presets: every preset that reads is one the panel and the
// renderer can use as it stands, and the list written back reads as the same list, none skipped.
#include "FuzzSupport.h"

#include "KivPlus/Watermark/WatermarkPreset.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    qsizetype skipped = 0;
    const std::optional<QList<WatermarkPreset>> presets
        = WatermarkPreset::listFromJson(FuzzSupport::bytes(data, size), &skipped);
    if (!presets)
        return 0;
    if (skipped < 0)
        std::abort();
    for (const WatermarkPreset& preset : *presets) {
        if (!std::isfinite(preset.sizePercent) || !std::isfinite(preset.opacity)
            || !std::isfinite(preset.marginPt))
            std::abort();
        // The panel's row and the place name, in the interface language.
        if (preset.summary().isNull() || WatermarkPreset::anchorName(preset.anchor).isEmpty())
            std::abort();
    }
    qsizetype skippedAgain = 0;
    const std::optional<QList<WatermarkPreset>> again
        = WatermarkPreset::listFromJson(WatermarkPreset::listToJson(*presets), &skippedAgain);
    if (!again || *again != *presets || skippedAgain != 0)
        std::abort();
    return 0;
}
