#pragma once

#include "KivKit/Formats/RawEnum.h"

// How the before/after GIF goes from one image to the other.
enum class GifStyle { wipe, fade, cut };

template <> struct RawCases<GifStyle> {
    static constexpr std::array<std::pair<GifStyle, const char*>, 3> table { {
        { GifStyle::wipe, "wipe" },
        { GifStyle::fade, "fade" },
        { GifStyle::cut, "cut" },
    } };
};
