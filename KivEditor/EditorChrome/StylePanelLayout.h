#pragma once

#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorTool.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The sections of the style panel, in the order they stand in its column.
enum class StylePanelSection {
    header,
    colour,
    width,
    strokeStyle,
    smoothing,
    fill,
    corner,
    fontSize,
    bubble,
    block,
    solidBox,
    darkness,
    zoom,
    counter,
    unitRow,
    cropHint,
    colorPick,
    layerOpacity,
    shadow,
    outline,
    snap,
};

// Which sections the style panel shows, what their sliders and toggles edit and the texts they
// show, apart from the widgets so that the rules are checked without a display.
namespace StylePanelLayout {

// The sections for the style tool, header first; the layer opacity slider when a selected
// annotation is a pasted image.
QList<StylePanelSection> sections(EditorTool styleTool, bool imageSelected);

enum class ValueText { px, percent, zoom };

struct Slider {
    StyleField field;
    QString name;
    ValueText text;
    double lower;
    double upper;
    double step;
    std::function<double(const ToolStyle&)> read;
    std::function<void(ToolStyle&, double)> write;
};
// The slider of a style section (not the layer opacity), none for any other section.
std::optional<Slider> slider(StylePanelSection section, EditorTool styleTool);

struct Toggle {
    StyleField field;
    QString text;
    std::function<bool(const ToolStyle&)> read;
    std::function<void(ToolStyle&, bool)> write;
};
// The toggle of a style section (bubble, solid box, shadow, outline), none for any other.
std::optional<Toggle> toggle(StylePanelSection section);

// "3 px": truncated toward zero.
QString pxText(double value);
// "60%": rounded, halves away from zero.
QString percentText(double value);
// "2.5×": one decimal, halves away from zero.
QString zoomText(double value);
QString valueText(ValueText kind, double value);
// "Width · 3 px".
QString label(const QString& name, ValueText kind, double value);

// "3 selected" / "Đã chọn 3".
QString countText(int count);
// The tip box's body after "Tip · ": the tool's hint, then the general tips unless select.
QString tipBody(EditorTool styleTool);

} // namespace StylePanelLayout
