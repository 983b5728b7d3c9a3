#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <array>
#include <utility>

// Why an editor image is rendered; share links render as upload.
enum class ExportPurpose { copy, save, upload, drag };

template <> struct RawCases<ExportPurpose> {
    static constexpr std::array<std::pair<ExportPurpose, const char*>, 4> table { {
        { ExportPurpose::copy, "copy" },
        { ExportPurpose::save, "save" },
        { ExportPurpose::upload, "upload" },
        { ExportPurpose::drag, "drag" },
    } };
};
