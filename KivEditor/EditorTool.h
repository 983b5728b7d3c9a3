#pragma once

#include "KivEditor/AnnotationKind.h"
#include "KivKit/Formats/RawEnum.h"
#include "KivKit/UI/SVGIcon.h"

#include <QString>

#include <optional>

// The editor's drawing tools, in toolbar order. Stored by case name.
enum class EditorTool {
    select,
    text,
    arrow,
    line,
    pen,
    highlighter,
    rect,
    ellipse,
    spotlight,
    magnifier,
    counter,
    pixelate,
    erase,
    textMask,
    crop,
    measure,
    color,
};

template <> struct RawCases<EditorTool> {
    static constexpr std::array<std::pair<EditorTool, const char*>, 17> table { {
        { EditorTool::select, "select" },
        { EditorTool::text, "text" },
        { EditorTool::arrow, "arrow" },
        { EditorTool::line, "line" },
        { EditorTool::pen, "pen" },
        { EditorTool::highlighter, "highlighter" },
        { EditorTool::rect, "rect" },
        { EditorTool::ellipse, "ellipse" },
        { EditorTool::spotlight, "spotlight" },
        { EditorTool::magnifier, "magnifier" },
        { EditorTool::counter, "counter" },
        { EditorTool::pixelate, "pixelate" },
        { EditorTool::erase, "erase" },
        { EditorTool::textMask, "textMask" },
        { EditorTool::crop, "crop" },
        { EditorTool::measure, "measure" },
        { EditorTool::color, "color" },
    } };
};

// What each tool draws, shows and offers.
namespace EditorTools {

// The kind the tool draws; none for select, crop and colour.
std::optional<AnnotationKind> kind(EditorTool tool);
// The first tool that draws the kind; solid boxes come from pixelate, pasted images from select.
EditorTool fromKind(AnnotationKind kind);
// The tool whose letter the typed text is (letter case ignored); the colour tool's "Tab" never
// matches.
std::optional<EditorTool> fromShortcut(const QString& typed);

// The label of the tool's key: one upper-case letter, "Tab" for the colour tool.
QString shortcut(EditorTool tool);
// Texts in the interface language, read on every call.
QString title(EditorTool tool);
QString hint(EditorTool tool);
QString symbolName(EditorTool tool);
// The tool's icon on a 24-unit grid at size 20, line width 1.8.
SVGIcon icon(EditorTool tool);

bool usesColor(EditorTool tool);
bool usesWidth(EditorTool tool);
bool usesStrokeStyle(EditorTool tool);
bool usesFill(EditorTool tool);
bool usesShadow(EditorTool tool);
bool usesOutline(EditorTool tool);

// The tool stored under "KivEditor.lastTool"; arrow when absent or unknown.
EditorTool lastUsed();
inline const QString lastToolKey = QStringLiteral("KivEditor.lastTool");

} // namespace EditorTools
