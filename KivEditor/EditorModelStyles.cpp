// Tool styles turned into annotations, and style changes applied to the selection as undo steps.
#include "KivEditor/EditorModel.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivKit/UI/Theme.h"
#include "Platform/UserDefaults.h"

#include <cmath>

// The changed style is stored and saved for the current tool first, so it also holds for later
// drawings when nothing is selected. The same style is then applied to the selection, limited to
// the given field, so the annotations keep their other properties.
void EditorModel::changeStyle(StyleField field, const std::function<void(ToolStyle&)>& change)
{
    const EditorTool tool = styleTool();
    ToolStyle style = currentStyle();
    change(style);
    styleTable.insert(tool, style);
    style.save(tool, UserDefaults::standard());
    emit changed();
    if (selectionSet.isEmpty())
        return;
    // All selected annotations change inside one edit, named after the field, rather than in one
    // edit per annotation.
    doc->edit(
        [&](EditorDocument::State& state) {
            for (Annotation& a : state.annotations) {
                if (selectionSet.contains(a.id))
                    a = applyStyleField(field, style, a);
            }
        },
        QStringLiteral("style.") + rawValue(field));
    // applyStyleField does nothing for this field; the new start takes effect through renumbering,
    // after the edit is done.
    if (field == StyleField::counterStart)
        doc->renumberCounters();
}

void EditorModel::setColor(const RGBA& color)
{
    changeStyle(StyleField::color, [&](ToolStyle& s) { s.color = color; });
}

void EditorModel::setQColor(const QColor& color)
{
    setColor(RGBA::fromColor(color));
}

void EditorModel::setWidth(double width)
{
    changeStyle(StyleField::width, [&](ToolStyle& s) { s.width = width; });
}

void EditorModel::setFontSize(double size)
{
    changeStyle(StyleField::fontSize, [&](ToolStyle& s) { s.fontSize = size; });
}

void EditorModel::setDim(double dim)
{
    changeStyle(StyleField::dim, [&](ToolStyle& s) { s.dim = dim; });
}

void EditorModel::setStroke(StrokeKind stroke)
{
    changeStyle(StyleField::stroke, [&](ToolStyle& s) { s.stroke = stroke; });
}

// The field and the member written by the callback have to agree: the callback alters the tool's
// style, but the selection receives just what applyStyleField copies for that field.
void EditorModel::setStyleValue(
    StyleField field, double value, const std::function<void(ToolStyle&, double)>& change)
{
    changeStyle(field, [&](ToolStyle& s) { change(s, value); });
}

void EditorModel::setStyleFlag(
    StyleField field, bool value, const std::function<void(ToolStyle&, bool)>& change)
{
    changeStyle(field, [&](ToolStyle& s) { change(s, value); });
}

// Works on a copy and returns it. Style lengths are in points and are multiplied by the shot's
// scale to get image pixels. Fields that don't suit the annotation's kind leave it as it was, so a
// mixed selection can be changed in one go.
Annotation EditorModel::applyStyleField(StyleField field, const ToolStyle& s, Annotation a) const
{
    const double scale = doc->shot()->scale;
    const AnnotationKind k = a.kind;
    switch (field) {
    case StyleField::color:
        // The kinds listed here keep their colour. A solid box is not among them, so it can be
        // recoloured although pixelate can't.
        if (k != AnnotationKind::measure && k != AnnotationKind::magnifier && k != AnnotationKind::pixelate
            && k != AnnotationKind::erase && k != AnnotationKind::textMask && k != AnnotationKind::image
            && k != AnnotationKind::spotlight)
            a.color = s.color;
        break;
    case StyleField::width:
        a.width = s.width * scale;
        if (k == AnnotationKind::counter) {
            // A counter's width sets its diameter: width 4 at scale 2 gives (3.5 × 4 + 14) × 2 =
            // 56 pixels. The square is rebuilt around the old centre, so the badge grows in place.
            const double m = (3.5 * s.width + 14) * scale;
            const QPointF c = a.rect.normalized().center();
            a.rect = QRectF(c.x() - m / 2, c.y() - m / 2, m, m);
        }
        break;
    case StyleField::stroke:
        a.stroke = s.stroke;
        break;
    case StyleField::fill:
        a.fill = s.fill;
        // The text box is measured again after the fill has been set, because the measurement
        // takes the whole annotation.
        if (k == AnnotationKind::text)
            fitTextBox(a);
        break;
    case StyleField::shadow:
        a.shadow = s.shadow;
        break;
    case StyleField::outline:
        // Off is stored as no value, not as false.
        a.outline = s.outline ? std::optional(true) : std::nullopt;
        break;
    case StyleField::corner:
        a.corner = s.corner * scale;
        break;
    case StyleField::fontSize:
        if (k == AnnotationKind::text) {
            a.fontSize = s.fontSize * scale;
            fitTextBox(a);
        }
        break;
    case StyleField::block:
        // The meaning of param depends on the kind: block size, dimming, lens factor or pen
        // smoothing. The kind checks keep one from overwriting another, and block is the one that
        // is a length and needs the scale.
        if (k == AnnotationKind::pixelate)
            a.param = s.block * scale;
        break;
    case StyleField::dim:
        if (k == AnnotationKind::spotlight)
            a.param = s.dim;
        break;
    case StyleField::factor:
        if (k == AnnotationKind::magnifier)
            a.param = s.factor;
        break;
    case StyleField::solid:
        // Switches between the two kinds in either direction. The block size is written even for a
        // solid box, so it is there when the box turns back into pixels.
        if (k == AnnotationKind::pixelate || k == AnnotationKind::solid) {
            a.kind = s.solid ? AnnotationKind::solid : AnnotationKind::pixelate;
            a.color = RGBA(0, 0, 0, 1);
            a.param = s.block * scale;
        }
        break;
    case StyleField::smooth:
        if (k == AnnotationKind::pen)
            a.param = s.smooth;
        break;
    case StyleField::opacity:
    case StyleField::counterStart:
        break;
    }
    return a;
}

// The top left corner stays put, so the box grows or shrinks to the right and downward. Any change
// to the font size or fill must already be in the annotation.
void EditorModel::fitTextBox(Annotation& a)
{
    // Measured exactly as the renderer lays the text out, so the box fits what it draws.
    a.rect = QRectF(a.rect.normalized().topLeft(), AnnotationRenderer::textSize(a));
}

// Fills in the looks from the tool's stored style, scaled to image pixels; the geometry is not set
// here. The switch then overrides what the kind fixes or reads differently.
Annotation EditorModel::newAnnotation(AnnotationKind kind, EditorTool tool) const
{
    const ToolStyle s = style(tool);
    const double scale = doc->shot()->scale;
    Annotation a(kind);
    a.color = s.color;
    a.width = s.width * scale;
    a.stroke = s.stroke;
    a.fill = s.fill;
    a.shadow = s.shadow;
    if (EditorTools::usesOutline(tool) && s.outline)
        a.outline = true;
    a.corner = s.corner * scale;
    a.fontSize = s.fontSize * scale;
    switch (kind) {
    case AnnotationKind::pen:
        a.param = s.smooth;
        break;
    case AnnotationKind::pixelate:
        a.param = s.block * scale;
        // A pixelate tool set to solid yields a different kind than the one asked for, with the
        // same black and block size that applyStyleField gives.
        if (s.solid) {
            a.kind = AnnotationKind::solid;
            a.color = RGBA(0, 0, 0, 1);
        }
        break;
    case AnnotationKind::spotlight:
        a.param = s.dim;
        break;
    case AnnotationKind::magnifier:
        a.param = s.factor;
        // The frame of the lens ignores the style's width: 3 points, so 6 pixels at scale 2.
        a.width = 3 * scale;
        break;
    case AnnotationKind::measure:
        // Measurements look the same whatever the style says: fixed colour, 1.5 points wide, no
        // shadow.
        a.color = RGBA::fromColor(Theme::nsSun());
        a.width = 1.5 * scale;
        a.shadow = false;
        break;
    case AnnotationKind::highlighter:
    case AnnotationKind::erase:
    case AnnotationKind::textMask:
        a.shadow = false;
        break;
    default:
        break;
    }
    return a;
}
