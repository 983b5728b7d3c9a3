/*
 * Defines the choices a setting can take and, beside each enumeration, the table that ties its
 * cases to their stored texts. The settings code turns a case into its text when writing and looks
 * the text up when reading, so the numeric order of the cases does not reach the store. Changing a
 * text makes values already stored under it read as the default. A new case needs its enumerator,
 * its row and a larger array size together.
 */
#pragma once

#include "KivKit/Formats/RawEnum.h"

// The option enumerations of the settings; each is stored as its case name.

enum class AfterCapture { editor, thumbnail, copy, save };
// The size is written by hand: too many rows fail to compile, but too few leave trailing entries
// with a null text. The outer braces belong to std::array, the inner ones to the array it holds.
template <> struct RawCases<AfterCapture> {
    static constexpr std::array<std::pair<AfterCapture, const char*>, 4> table { {
        { AfterCapture::editor, "editor" },
        { AfterCapture::thumbnail, "thumbnail" },
        { AfterCapture::copy, "copy" },
        { AfterCapture::save, "save" },
    } };
};

enum class EscBehavior { close, copyAndClose, saveAndClose };
template <> struct RawCases<EscBehavior> {
    static constexpr std::array<std::pair<EscBehavior, const char*>, 3> table { {
        { EscBehavior::close, "close" },
        { EscBehavior::copyAndClose, "copyAndClose" },
        { EscBehavior::saveAndClose, "saveAndClose" },
    } };
};

enum class EditorAppearance { dark, light, system };
// The setting's default is light, given in the settings list, not the first case here.
template <> struct RawCases<EditorAppearance> {
    static constexpr std::array<std::pair<EditorAppearance, const char*>, 3> table { {
        { EditorAppearance::dark, "dark" },
        { EditorAppearance::light, "light" },
        { EditorAppearance::system, "system" },
    } };
};

enum class SelectionStyle { advanced, classic };
template <> struct RawCases<SelectionStyle> {
    static constexpr std::array<std::pair<SelectionStyle, const char*>, 2> table { {
        { SelectionStyle::advanced, "advanced" },
        { SelectionStyle::classic, "classic" },
    } };
};

// `automatic` is stored as "auto" (the word itself is taken in C++).
enum class ImageFormatChoice { automatic, png, jpeg };
// The migration in AppSettings compares the stored text with "auto" and writes "png" as literals,
// so these two texts must change together with it.
template <> struct RawCases<ImageFormatChoice> {
    static constexpr std::array<std::pair<ImageFormatChoice, const char*>, 3> table { {
        { ImageFormatChoice::automatic, "auto" },
        { ImageFormatChoice::png, "png" },
        { ImageFormatChoice::jpeg, "jpeg" },
    } };
};

enum class ColorCopyFormat { hex, hexNoHash, rgb, hsl, oklch, swift, cssVar };
template <> struct RawCases<ColorCopyFormat> {
    static constexpr std::array<std::pair<ColorCopyFormat, const char*>, 7> table { {
        { ColorCopyFormat::hex, "hex" },
        { ColorCopyFormat::hexNoHash, "hexNoHash" },
        { ColorCopyFormat::rgb, "rgb" },
        { ColorCopyFormat::hsl, "hsl" },
        { ColorCopyFormat::oklch, "oklch" },
        { ColorCopyFormat::swift, "swift" },
        { ColorCopyFormat::cssVar, "cssVar" },
    } };
};

enum class RedactStyle { pixelate, solid };
template <> struct RawCases<RedactStyle> {
    static constexpr std::array<std::pair<RedactStyle, const char*>, 2> table { {
        { RedactStyle::pixelate, "pixelate" },
        { RedactStyle::solid, "solid" },
    } };
};

enum class WatermarkApply { onShare, onSave, always };
template <> struct RawCases<WatermarkApply> {
    static constexpr std::array<std::pair<WatermarkApply, const char*>, 3> table { {
        { WatermarkApply::onShare, "onShare" },
        { WatermarkApply::onSave, "onSave" },
        { WatermarkApply::always, "always" },
    } };
};

// The result panel steps through these in order, wrapping around (allCases<OCRResultMode>()).
enum class OCRResultMode { text, table, info, translate };
// Rows follow the order of the enumerators; keep both the same when adding a view, as the panel's
// stepping depends on the order.
template <> struct RawCases<OCRResultMode> {
    static constexpr std::array<std::pair<OCRResultMode, const char*>, 4> table { {
        { OCRResultMode::text, "text" },
        { OCRResultMode::table, "table" },
        { OCRResultMode::info, "info" },
        { OCRResultMode::translate, "translate" },
    } };
};
