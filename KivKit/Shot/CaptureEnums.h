#pragma once

#include "KivKit/Formats/RawEnum.h"

// The kind of image capture that is asked for.
enum class CaptureMode {
    area,
    window,
    fullscreen,
    scrolling,
    scrollingReverse,
    scrollingHorizontal,
    repeatLast,
    append,
    timed,
};

template <> struct RawCases<CaptureMode> {
    static constexpr std::array<std::pair<CaptureMode, const char*>, 9> table { {
        { CaptureMode::area, "area" },
        { CaptureMode::window, "window" },
        { CaptureMode::fullscreen, "fullscreen" },
        { CaptureMode::scrolling, "scrolling" },
        { CaptureMode::scrollingReverse, "scrollingReverse" },
        { CaptureMode::scrollingHorizontal, "scrollingHorizontal" },
        { CaptureMode::repeatLast, "repeatLast" },
        { CaptureMode::append, "append" },
        { CaptureMode::timed, "timed" },
    } };
};

// The kind of text grab that is asked for.
enum class OCRCaptureMode {
    area,
    window,
    scrolling,
    qr,
    table,
    repeatLast,
};

template <> struct RawCases<OCRCaptureMode> {
    static constexpr std::array<std::pair<OCRCaptureMode, const char*>, 6> table { {
        { OCRCaptureMode::area, "area" },
        { OCRCaptureMode::window, "window" },
        { OCRCaptureMode::scrolling, "scrolling" },
        { OCRCaptureMode::qr, "qr" },
        { OCRCaptureMode::table, "table" },
        { OCRCaptureMode::repeatLast, "repeatLast" },
    } };
};

// The follow-up after a capture. Where it is optional, none lets the "After capture" setting decide.
enum class ThenAction {
    editor,
    save,
    copy,
    thumbnail,
    upload,
    paste,
};

template <> struct RawCases<ThenAction> {
    static constexpr std::array<std::pair<ThenAction, const char*>, 6> table { {
        { ThenAction::editor, "editor" },
        { ThenAction::save, "save" },
        { ThenAction::copy, "copy" },
        { ThenAction::thumbnail, "thumbnail" },
        { ThenAction::upload, "upload" },
        { ThenAction::paste, "paste" },
    } };
};

// The mood of a toast, the status menu's header, a thumbnail card and the mascot. It is never
// stored: it is only compared and hashed.
enum class KivMood {
    ready,
    capturing,
    saved,
    error,
};
