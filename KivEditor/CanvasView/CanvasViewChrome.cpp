/*
 * Draws the editing chrome that lies over the image: guides, selection frames, handles, the region
 * with its size label, and the rubber band. drawOverlays expects a painter in view points and maps
 * image geometry through the viewport first, so line widths and handles keep their size at every
 * zoom. drawSpotlightOutlines is the exception: its painter is still scaled to image pixels, so it
 * divides its sizes by the zoom. drawRegion and regionPaintRect take the label's place from the
 * same helper, which keeps the area to repaint in step with what is drawn.
 */
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivEditor/AnnotationPaths.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace CanvasViewChromeLocal {

// These kinds get round handles, the others square ones.
bool hasPointHandles(AnnotationKind kind)
{
    return kind == AnnotationKind::arrow || kind == AnnotationKind::line || kind == AnnotationKind::measure
        || kind == AnnotationKind::text;
}

// These kinds keep their dashed frame even when selected alone; the others show it only as part of
// a multiple selection.
bool alwaysOutlined(AnnotationKind kind)
{
    return kind == AnnotationKind::pen || kind == AnnotationKind::highlighter || kind == AnnotationKind::text
        || kind == AnnotationKind::magnifier;
}

// A cosmetic dashed pen: Qt measures dashes in pen widths, so the pattern is divided by the width.
QPen dashedPen(const QColor& color, double width, double on, double off)
{
    // Flat caps keep the dashes at their exact length; square or round ones would reach into the
    // gaps.
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // A width of 0.5 with dashes of 2 gives a pattern of 4 pen widths. The width is a divisor, so
    // it must not be zero.
    pen.setDashPattern({ on / width, off / width });
    pen.setDashOffset(0);
    return pen;
}

} // namespace CanvasViewChromeLocal

void CanvasView::drawSpotlightOutlines(QPainter& painter, const QList<Annotation>& all) const
{
    const QSet<QUuid>& selection = m_model.selection();
    const bool selected = std::any_of(all.begin(), all.end(),
        [&](const Annotation& a) { return a.kind == AnnotationKind::spotlight && selection.contains(a.id); });
    // One selected spotlight is enough to outline all of them, as is the spotlight tool with
    // nothing selected.
    if (m_model.tool() != EditorTool::spotlight && !selected)
        return;
    // The painter is in image pixels: one view point is 1/k of them.
    const double k = m_input.viewport.k();
    QColor color(Qt::white);
    color.setAlphaF(0.6f);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // At k = 2 the pen is 0.5 image pixels wide with dashes of 2, which the painter's scale turns
    // back into 1 and 4 view points.
    painter.setPen(CanvasViewChromeLocal::dashedPen(color, 1 / k, 4 / k, 4 / k));
    for (const Annotation& a : all) {
        if (a.kind == AnnotationKind::spotlight)
            painter.drawRect(a.rect);
    }
    painter.restore();
}

void CanvasView::drawHandles(QPainter& painter, const QList<QPointF>& points, bool circular)
{
    painter.save();
    painter.setPen(QPen(Theme::nsBlue(), 1.5));
    painter.setBrush(Qt::white);
    for (const QPointF& p : points) {
        // The points must be in view coordinates: the box is 8 view points wide and centred on
        // each of them.
        const QRectF box(p.x() - 4, p.y() - 4, 8, 8);
        if (circular)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    painter.restore();
}

void CanvasView::drawOverlays(QPainter& painter) const
{
    using namespace CanvasViewChromeLocal;
    const QColor accent = Theme::nsBlue();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    if (!m_input.guides.isEmpty()) {
        QPainterPath path;
        for (const auto& [a, b] : m_input.guides) {
            // Each moveTo starts a new subpath, so one stroke draws all the guides without joining
            // one to the next.
            path.moveTo(m_input.imageToView(a));
            path.lineTo(m_input.imageToView(b));
        }
        painter.strokePath(path, dashedPen(accent, 1, 3, 3));
    }

    const QList<Annotation> selected = m_model.selectedAnnotations();
    const qsizetype n = selected.size();
    for (const Annotation& a : selected) {
        // A single selection goes on to its handles, with a frame as well for some kinds; several
        // selected annotations get frames only.
        if (n != 1 || alwaysOutlined(a.kind)) {
            // The margin is added after the mapping, so the gap stays 3 view points at any zoom.
            const QRectF outline = m_input.viewport.imageRectToView(a.frame()).adjusted(-3, -3, 3, 3);
            painter.setPen(dashedPen(accent, 1, 4, 3));
            painter.drawRect(outline);
            if (n != 1)
                continue;
        }
        // While a text is being edited the frame stays but the handles are left out.
        if (m_editingID)
            continue;
        QList<QPointF> points;
        for (const QPointF& p : a.handles())
            points.append(m_input.imageToView(p));
        drawHandles(painter, points, hasPointHandles(a.kind));
    }

    if (const auto region = m_model.region())
        drawRegion(painter, *region);

    if (m_input.rubber) {
        QColor fill = accent;
        fill.setAlphaF(0.1f);
        painter.fillRect(*m_input.rubber, fill);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a point, the one-point stroke covers the band's own edge: a left edge
        // at 10 is stroked from 10 to 11.
        painter.drawRect(m_input.rubber->adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.restore();
}

QString CanvasView::regionLabel(const QRectF& region) const
{
    return QString::number(m_model.displayLength(region.width())) + QStringLiteral(" × ")
        + QString::number(m_model.displayLength(region.height()));
}

QRectF CanvasView::regionLabelRect(const QRectF& rv, const QString& label) const
{
    const QFontMetricsF metrics(Theme::nsMonoFont(12, QFont::Medium));
    const QSizeF text(metrics.horizontalAdvance(label), metrics.height());
    // The label's bottom lies 4 points above the region. With text 16 high and the region's top at
    // 100, the label runs from 74 to 96. With the top at 20 it would start at -6, so it is held at
    // 2 and overlaps the region. The extra 12 and 6 are the padding drawRegion relies on when it
    // places the text.
    return { rv.left(), std::max(2.0, rv.top() - text.height() - 10), text.width() + 12, text.height() + 6 };
}

QRectF CanvasView::regionPaintRect(const QRectF& region) const
{
    // Takes image pixels and gives view points. The scrim of the crop tool is not included: it
    // covers the whole image.
    const QRectF rv = m_input.viewport.imageRectToView(region);
    // The outline and its handles reach a few points past the region; the label sits above it.
    return rv.adjusted(-8, -8, 8, 8).united(regionLabelRect(rv, regionLabel(region)).adjusted(-2, -2, 2, 2));
}

void CanvasView::drawRegion(QPainter& painter, const QRectF& region) const
{
    const QColor accent = Theme::nsBlue();
    const QRectF rv = m_input.viewport.imageRectToView(region);
    if (m_model.tool() == EditorTool::crop) {
        QPainterPath scrim;
        // With the odd-even rule the part covered by both rectangles counts twice and stays
        // unfilled, which leaves the region clear.
        scrim.setFillRule(Qt::OddEvenFill);
        scrim.addRect(m_input.imageRectInView());
        scrim.addRect(rv);
        painter.fillPath(scrim, Theme::nsScrim());
    }
    // The outline and handles come after the scrim, so it does not dim them.
    painter.setPen(QPen(accent, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rv);
    drawHandles(painter, rectHandles(rv), false);

    const QString label = regionLabel(region);
    const QFont font = Theme::nsMonoFont(12, QFont::Medium);
    // This must be the font regionLabelRect measures with, or the text would not fit its
    // background.
    const QFontMetricsF metrics(font);
    const QRectF background = regionLabelRect(rv, label);
    QColor night = Theme::nsNight();
    night.setAlphaF(0.92f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(night);
    painter.drawRoundedRect(background, 4, 4);
    painter.setFont(font);
    painter.setPen(Theme::nsSnow());
    // drawText places the baseline at this point, so the ascent is added to the top padding of 3.
    painter.drawText(QPointF(background.left() + 6, background.top() + 3 + metrics.ascent()), label);
}
