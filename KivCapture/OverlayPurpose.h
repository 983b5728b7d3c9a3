#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <optional>
#include <variant>

// What a selection overlay is opened for: an image capture in a capture mode, or a text grab in a
// text mode. Two purposes are equal when the kind and the mode are.
class OverlayPurpose {
public:
    static OverlayPurpose image(CaptureMode mode) { return OverlayPurpose(mode); }
    static OverlayPurpose ocr(OCRCaptureMode mode) { return OverlayPurpose(mode); }

    bool isImage() const { return std::holds_alternative<CaptureMode>(mode); }
    bool isOCR() const { return std::holds_alternative<OCRCaptureMode>(mode); }
    std::optional<CaptureMode> captureMode() const
    {
        return isImage() ? std::optional(std::get<CaptureMode>(mode)) : std::nullopt;
    }
    std::optional<OCRCaptureMode> ocrMode() const
    {
        return isOCR() ? std::optional(std::get<OCRCaptureMode>(mode)) : std::nullopt;
    }

    // The three scrolling image modes and the scrolling text mode.
    bool isScrolling() const
    {
        if (const auto capture = captureMode())
            return *capture == CaptureMode::scrolling || *capture == CaptureMode::scrollingReverse
                || *capture == CaptureMode::scrollingHorizontal;
        return ocrMode() == OCRCaptureMode::scrolling;
    }

    bool operator==(const OverlayPurpose&) const = default;

private:
    explicit OverlayPurpose(std::variant<CaptureMode, OCRCaptureMode> mode)
        : mode(mode)
    { }

    std::variant<CaptureMode, OCRCaptureMode> mode;
};
