/*
 * Describes the style panel as data, without any widgets. sections() decides which rows a tool
 * gets and in what order; slider() and toggle() then give a row its caption, its style field and
 * the functions that read and write that field in a ToolStyle. The remaining functions turn
 * values, counts and tool hints into the texts shown. Nothing here keeps state, so the same
 * arguments give the same rows in the same language.
 */
#include "KivEditor/EditorChrome/StylePanelLayout.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"

#include <cmath>

namespace StylePanelLayout {

QList<StylePanelSection> sections(EditorTool t, bool imageSelected)
{
    using S = StylePanelSection;
    using T = EditorTool;
    // The header comes first for every tool, and the order of the tests below is the order of the
    // rows, so moving a test moves its row.
    QList<S> list { S::header };
    if (EditorTools::usesColor(t))
        list << S::colour;
    if (EditorTools::usesWidth(t))
        list << S::width;
    if (EditorTools::usesStrokeStyle(t))
        list << S::strokeStyle;
    if (t == T::pen)
        list << S::smoothing;
    if (EditorTools::usesFill(t))
        list << S::fill;
    if (t == T::rect || t == T::spotlight)
        list << S::corner;
    // The text tool gets its bubble row here; toggle() backs that row with the same `fill` value
    // that the fill slider uses.
    if (t == T::text)
        list << S::fontSize << S::bubble;
    if (t == T::pixelate)
        list << S::block << S::solidBox;
    if (t == T::spotlight)
        list << S::darkness;
    if (t == T::magnifier)
        list << S::zoom;
    if (t == T::counter)
        list << S::counter;
    if (t == T::measure || t == T::crop)
        list << S::unitRow;
    if (t == T::crop)
        list << S::cropHint;
    if (t == T::color)
        list << S::colorPick;
    // Depends on the selection alone, so this row can appear with any tool.
    if (imageSelected)
        list << S::layerOpacity;
    if (EditorTools::usesShadow(t))
        list << S::shadow;
    if (EditorTools::usesOutline(t))
        list << S::outline;
    if (t == T::select || EditorTools::kind(t))
        list << S::snap;
    return list;
}

// Gives nothing for a section that is not a slider, so a caller can try it on each section. Each
// entry names a style field and carries a reader and a writer for it, and all three must refer to
// the same member.
std::optional<Slider> slider(StylePanelSection section, EditorTool styleTool)
{
    using S = StylePanelSection;
    using V = ValueText;
    switch (section) {
    // Only the caption depends on the tool: the counter calls the value "Size", yet it reads and
    // writes the same `width`.
    case S::width:
        return Slider { StyleField::width,
            styleTool == EditorTool::counter ? Lang::pick("Size", "Cỡ") : Lang::pick("Width", "Độ dày"),
            V::px, 1, 16, 1, [](const ToolStyle& s) { return s.width; },
            [](ToolStyle& s, double v) { s.width = v; } };
    case S::smoothing:
        return Slider { StyleField::smooth, Lang::pick("Smoothing", "Độ mượt"), V::percent, 0, 1, 0.05,
            [](const ToolStyle& s) { return s.smooth; }, [](ToolStyle& s, double v) { s.smooth = v; } };
    case S::fill:
        return Slider { StyleField::fill, Lang::pick("Fill inside", "Tô bên trong"), V::percent, 0, 1, 0.05,
            [](const ToolStyle& s) { return s.fill; }, [](ToolStyle& s, double v) { s.fill = v; } };
    case S::corner:
        return Slider { StyleField::corner, Lang::pick("Corner radius", "Bo góc"), V::px, 0, 32, 1,
            [](const ToolStyle& s) { return s.corner; }, [](ToolStyle& s, double v) { s.corner = v; } };
    case S::fontSize:
        return Slider { StyleField::fontSize, Lang::pick("Font size", "Cỡ chữ"), V::px, 8, 72, 1,
            [](const ToolStyle& s) { return s.fontSize; }, [](ToolStyle& s, double v) { s.fontSize = v; } };
    case S::block:
        return Slider { StyleField::block, Lang::pick("Block size", "Cỡ ô pixel"), V::px, 8, 32, 1,
            [](const ToolStyle& s) { return s.block; }, [](ToolStyle& s, double v) { s.block = v; } };
    // Section and member names differ here: the darkness row edits `dim`, and the zoom row below
    // edits `factor`.
    case S::darkness:
        return Slider { StyleField::dim, Lang::pick("Darkness", "Độ tối"), V::percent, 0.1, 0.9, 0.1,
            [](const ToolStyle& s) { return s.dim; }, [](ToolStyle& s, double v) { s.dim = v; } };
    case S::zoom:
        return Slider { StyleField::factor, Lang::pick("Zoom", "Độ phóng"), V::zoom, 2, 4, 0.5,
            [](const ToolStyle& s) { return s.factor; }, [](ToolStyle& s, double v) { s.factor = v; } };
    default:
        return std::nullopt;
    }
}

std::optional<Toggle> toggle(StylePanelSection section)
{
    using S = StylePanelSection;
    switch (section) {
    // Shows the numeric `fill` as a switch: 0.6 reads as on, while exactly 0.5 reads as off.
    // Switching writes 1 or 0, so a value in between is lost.
    case S::bubble:
        return Toggle { StyleField::fill, Lang::pick("Bubble background", "Nền bong bóng"),
            [](const ToolStyle& s) { return s.fill > 0.5; },
            [](ToolStyle& s, bool on) { s.fill = on ? 1 : 0; } };
    case S::solidBox:
        return Toggle { StyleField::solid, Lang::pick("Solid black box", "Hộp đen đặc"),
            [](const ToolStyle& s) { return s.solid; }, [](ToolStyle& s, bool on) { s.solid = on; } };
    case S::shadow:
        return Toggle { StyleField::shadow, Lang::pick("Shadow", "Bóng đổ"),
            [](const ToolStyle& s) { return s.shadow; }, [](ToolStyle& s, bool on) { s.shadow = on; } };
    case S::outline:
        return Toggle { StyleField::outline, Lang::pick("Contrast outline", "Viền tương phản"),
            [](const ToolStyle& s) { return s.outline; }, [](ToolStyle& s, bool on) { s.outline = on; } };
    default:
        return std::nullopt;
    }
}

// Drops the fraction instead of rounding, so 7.9 shows as "7 px". Infinity and NaN become 0
// because converting them to an integer is undefined.
QString pxText(double value)
{
    const double t = std::trunc(value);
    return QString::number(std::isfinite(t) ? static_cast<long long>(t) : 0) + QStringLiteral(" px");
}

// Rounds because the product can fall just short of a whole number: 0.29 * 100 comes out slightly
// below 29 and would be cut to 28.
QString percentText(double value)
{
    const double r = std::round(value * 100);
    return QString::number(std::isfinite(r) ? static_cast<long long>(r) : 0) + u'%';
}

// 2.25 becomes 22.5, rounds to 23 and shows as "2.3×"; one decimal is always written, so 3 shows
// as "3.0×".
QString zoomText(double value)
{
    // Rounded to tenths first: printf-style formatting would round halves to even.
    return QString::number(std::round(value * 10) / 10, 'f', 1) + QStringLiteral("×");
}

QString valueText(ValueText kind, double value)
{
    switch (kind) {
    case ValueText::px:
        return pxText(value);
    case ValueText::percent:
        return percentText(value);
    case ValueText::zoom:
        return zoomText(value);
    }
    // Reached only for a kind that the switch does not list; the caption then ends after the
    // separator.
    return {};
}

// The name "Width" with the px kind and the value 4 gives "Width · 4 px".
QString label(const QString& name, ValueText kind, double value)
{
    return name + QStringLiteral(" · ") + valueText(kind, value);
}

QString countText(int count)
{
    return Lang::pick(QString::number(count) + QStringLiteral(" selected"),
        QStringLiteral("Đã chọn ") + QString::number(count));
}

QString tipBody(EditorTool styleTool)
{
    QString body = EditorTools::hint(styleTool);
    // The select tool shows its hint alone; the general shortcuts are appended for the other
    // tools.
    if (styleTool == EditorTool::select)
        return body;
    // The modifier texts are joined to "drag" and "click" without a space, so any separator
    // between them has to come from shortcutText(). The merge shortcut is a complete combination
    // and gets its space in the sentence.
    const QString alt = KeyCombo::shortcutText(Qt::AltModifier, QString());
    const QString ctrl = KeyCombo::shortcutText(Qt::ControlModifier, QString());
    const QString merge
        = KeyCombo::shortcutText(Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("R"));
    return body + QStringLiteral(" · ")
        + Lang::pick(alt + QStringLiteral("drag duplicates · 1–9 sets Spotlight darkness · ") + ctrl
                + QStringLiteral("click selects same-colour area · ") + merge
                + QStringLiteral(" merges annotations."),
            alt + QStringLiteral("kéo nhân bản · 1–9 chỉnh độ tối Spotlight · ") + ctrl
                + QStringLiteral("click chọn vùng cùng màu · ") + merge + QStringLiteral(" gộp chú thích."));
}

} // namespace StylePanelLayout
