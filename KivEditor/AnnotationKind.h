#pragma once

#include "KivKit/Formats/RawEnum.h"

// What an annotation is. Stored (and written to JSON) by case name.
enum class AnnotationKind {
    arrow,
    line,
    rect,
    ellipse,
    pen,
    highlighter,
    text,
    counter,
    pixelate,
    erase,
    textMask,
    solid,
    spotlight,
    magnifier,
    measure,
    image,
};

template <> struct RawCases<AnnotationKind> {
    static constexpr std::array<std::pair<AnnotationKind, const char*>, 16> table { {
        { AnnotationKind::arrow, "arrow" },
        { AnnotationKind::line, "line" },
        { AnnotationKind::rect, "rect" },
        { AnnotationKind::ellipse, "ellipse" },
        { AnnotationKind::pen, "pen" },
        { AnnotationKind::highlighter, "highlighter" },
        { AnnotationKind::text, "text" },
        { AnnotationKind::counter, "counter" },
        { AnnotationKind::pixelate, "pixelate" },
        { AnnotationKind::erase, "erase" },
        { AnnotationKind::textMask, "textMask" },
        { AnnotationKind::solid, "solid" },
        { AnnotationKind::spotlight, "spotlight" },
        { AnnotationKind::magnifier, "magnifier" },
        { AnnotationKind::measure, "measure" },
        { AnnotationKind::image, "image" },
    } };
};

// The kinds that change the shot's pixels and are drawn as one effect layer under the others.
constexpr bool isEffect(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::pixelate:
    case AnnotationKind::erase:
    case AnnotationKind::textMask:
    case AnnotationKind::solid:
        return true;
    default:
        return false;
    }
}

// The kinds whose size is their box; the keyboard resizes these instead of moving them.
constexpr bool isResizableBox(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::rect:
    case AnnotationKind::ellipse:
    case AnnotationKind::pixelate:
    case AnnotationKind::erase:
    case AnnotationKind::textMask:
    case AnnotationKind::solid:
    case AnnotationKind::spotlight:
    case AnnotationKind::counter:
    case AnnotationKind::image:
        return true;
    default:
        return false;
    }
}

// The kinds that can carry a contrast outline.
constexpr bool canHaveOutline(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::rect:
    case AnnotationKind::ellipse:
    case AnnotationKind::pen:
        return true;
    default:
        return false;
    }
}

// How strokes are drawn: `thin` at max(0.45 × width, 1), `scribble` with a hand-drawn wobble.
enum class StrokeKind {
    normal,
    thin,
    scribble,
};

template <> struct RawCases<StrokeKind> {
    static constexpr std::array<std::pair<StrokeKind, const char*>, 3> table { {
        { StrokeKind::normal, "normal" },
        { StrokeKind::thin, "thin" },
        { StrokeKind::scribble, "scribble" },
    } };
};
