/*
 * Draws a caption over a row of three segments and turns clicks into a StrokeKind. Painting,
 * tooltips and clicks all go through segmentRect() and the same order table, so what is drawn and
 * what is hit stay in step. The widget does not select anything by itself: a click is only
 * reported, and the owner answers with setCurrent().
 */
#include "KivEditor/EditorChrome/StrokeStyleChooser.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace StrokeStyleChooserLocal {

// The position in this table is the segment index. The loops and the width division use a literal
// 3, so they have to change together with its length.
constexpr StrokeKind order[] = { StrokeKind::normal, StrokeKind::thin, StrokeKind::scribble };

SVGIcon strokeIcon(StrokeKind kind)
{
    switch (kind) {
    case StrokeKind::thin:
        return SVGIcon({ SVGPiece(QStringLiteral("M3 20h34"), false, true, 1.2) }, 40, 34, 1.8);
    case StrokeKind::scribble:
        return SVGIcon(
            { SVGPiece(QStringLiteral("M3 21c4-5 6-5 9 0s5 5 8 0 5-5 8 0 5 4 9-1"), false, true, 2.2) }, 40,
            34, 1.8);
    default:
        return SVGIcon({ SVGPiece(QStringLiteral("M3 20h34"), false, true, 3) }, 40, 34, 1.8);
    }
}

} // namespace StrokeStyleChooserLocal

StrokeStyleChooser::StrokeStyleChooser(QWidget* parent)
    : QWidget(parent)
{
    setFont(Theme::ui(13, Theme::Weight::regular));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Emits nothing, so an owner can call it from its chosen() handler without starting a loop.
void StrokeStyleChooser::setCurrent(StrokeKind value)
{
    if (value == kind)
        return;
    kind = value;
    update();
}

// The caption's line height plus a gap of 8: a font 17 high puts the segments at 25.
double StrokeStyleChooser::rowTop() const
{
    return fontMetrics().height() + 8;
}

// Widths stay fractional so that the three segments fill the row exactly; at a width of 240, index
// 1 spans 80 to 160.
QRectF StrokeStyleChooser::segmentRect(int index) const
{
    const double w = width() / 3.0;
    return QRectF(index * w, rowTop(), w, 30);
}

int StrokeStyleChooser::segmentAt(const QPointF& point) const
{
    for (int i = 0; i < 3; ++i) {
        // QRectF::contains counts the edges as inside, so a point on a shared border belongs to
        // both segments and the left one wins.
        if (segmentRect(i).contains(point))
            return i;
    }
    // The caption and the gap under it belong to no segment; callers must check for -1 before
    // indexing the order table.
    return -1;
}

QString StrokeStyleChooser::toolTipFor(StrokeKind value)
{
    switch (value) {
    case StrokeKind::thin:
        return Lang::pick(QStringLiteral("Thin"), QStringLiteral("Mảnh"));
    case StrokeKind::scribble:
        return Lang::pick(QStringLiteral("Scribble"), QStringLiteral("Nguệch ngoạc"));
    default:
        return Lang::pick(QStringLiteral("Normal"), QStringLiteral("Thường"));
    }
}

QSize StrokeStyleChooser::sizeHint() const
{
    return QSize(212, int(rowTop() + 30));
}

bool StrokeStyleChooser::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = segmentAt(help->pos());
        if (i < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTipFor(StrokeStyleChooserLocal::order[i]), this);
        return true;
    }
    return QWidget::event(event);
}

void StrokeStyleChooser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Ed::textMuted().resolve(this));
    p.drawText(QRectF(0, 0, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
        Lang::pick(QStringLiteral("Stroke style"), QStringLiteral("Kiểu nét")));
    const QRectF row(0.5, rowTop() + 0.5, width() - 1, 29);
    QPainterPath shape;
    shape.addRoundedRect(row, 8, 8);
    p.save();
    // The clip rounds the outer corners of the lit segment and trims the icon boxes, which at 34
    // are taller than the row.
    p.setClipPath(shape);
    const QColor line = Ed::line().resolve(this);
    const QColor text = Ed::text().resolve(this);
    for (int i = 0; i < 3; ++i) {
        const QRectF segment = segmentRect(i);
        if (StrokeStyleChooserLocal::order[i] == kind)
            p.fillRect(segment, line);
        StrokeStyleChooserLocal::strokeIcon(StrokeStyleChooserLocal::order[i])
            .paint(p, QRectF(segment.center().x() - 17, segment.center().y() - 17, 34, 34), text);
    }
    // The clip has to end before the outline is drawn, or the outer half of its line would be cut
    // away.
    p.restore();
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// The point of release decides, wherever the press began, and a click on the segment already lit
// is reported as well.
void StrokeStyleChooser::mouseReleaseEvent(QMouseEvent* event)
{
    const int i = segmentAt(event->position());
    if (event->button() == Qt::LeftButton && i >= 0)
        emit chosen(StrokeStyleChooserLocal::order[i]);
}
