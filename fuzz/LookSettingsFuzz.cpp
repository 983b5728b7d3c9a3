// Any bytes as a stored beautify or device-frames setting (the stored defaults, and the
// decoration a beautified document carries): what reads keeps its values through a save and a
// reload, and the beautify shadow stays within its four steps.
#include "FuzzSupport.h"

#include "KivPlus/Beautify/BeautifySettings.h"
#include "KivPlus/Frames/FrameSettings.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (const std::optional<BeautifySettings> beautify = BeautifySettings::fromJson(bytes)) {
        if (beautify->shadow < 0 || beautify->shadow > 3 || !std::isfinite(beautify->paddingPt)
            || !std::isfinite(beautify->corner))
            std::abort();
        const std::optional<BeautifySettings> again = BeautifySettings::fromJson(beautify->toJson());
        if (!again || !(*again == *beautify))
            std::abort();
    }
    if (const std::optional<FrameSettings> frames = FrameSettings::fromJson(bytes)) {
        const std::optional<FrameSettings> again = FrameSettings::fromJson(frames->toJson());
        if (!again || !(*again == *frames))
            std::abort();
        (void)frames->hasHeadline();
    }
    return 0;
}
