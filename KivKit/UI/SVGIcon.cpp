/*
 * Turns lists of SVG pieces into painted icons, bitmaps and menu icons. Construction settles which
 * pieces are kept: a known symbol name in first place is exchanged for its built-in path data, and
 * drawing skips pieces that carry a name. Both drawing routines parse the path data again on each
 * call; icon() puts that work off until paint time, while image() does it at once.
 */
#include "KivKit/UI/SVGIcon.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/PaintedIcon.h"
#include "KivKit/UI/SVGPath.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The whole list is swapped, so a caller's fallback pieces are dropped when the name is in the
// table; with an unknown name they stay and get drawn. The table's paths are laid out for 24 units
// and would not fit another grid.
QList<SVGPiece> substituted(QList<SVGPiece> pieces, double grid)
{
    if (grid == 24 && !pieces.isEmpty() && pieces.front().symbol) {
        const auto& table = SVGPath::overrides();
        const auto found = table.constFind(*pieces.front().symbol);
        if (found != table.constEnd())
            return { SVGPiece(found.value(), false, true) };
    }
    return pieces;
}

} // namespace

SVGIcon::SVGIcon(QList<SVGPiece> pieces, double grid, double size, double lineWidth)
    : pieces(substituted(std::move(pieces), grid))
    , grid(grid)
    , size(size)
    , lineWidth(lineWidth)
{ }

SVGIcon SVGIcon::path(const QString& d, double grid, double size, double lineWidth)
{
    return SVGIcon(Verbatim {}, { SVGPiece(d, false, true) }, grid, size, lineWidth);
}

SVGIcon SVGIcon::symbol(const QString& name, QList<SVGPiece> fallback, double size)
{
    // The name goes in front because the constructor looks for a symbol in the first piece only.
    fallback.prepend(SVGPiece::symbolPiece(name));
    return SVGIcon(std::move(fallback), 24, size, 1.8);
}

bool SVGIcon::symbolAvailable(const QString&)
{
    return false;
}

QColor SVGIcon::templateColor()
{
    return Appearance::paintingScheme() == Appearance::Scheme::dark ? QColor(Qt::white) : QColor(Qt::black);
}

void SVGIcon::drawImage(QPainter& painter, const QRectF& target, const QColor& color) const
{
    if (!painter.isActive() || grid <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // Scaling the painter scales the pen too: a 1.8 stroke on a 24-unit grid drawn into 48 pixels
    // comes out 3.6 wide.
    painter.scale(target.width() / grid, target.height() / grid);
    for (const SVGPiece& piece : pieces) {
        if (!piece.isDrawable())
            continue;
        QPainterPath path = SVGPath::painterPath(piece.d);
        path.setFillRule(Qt::WindingFill);
        QPen pen(color, piece.lineWidth.value_or(lineWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (!piece.fill) {
            painter.strokePath(path, pen);
        } else {
            painter.fillPath(path, color);
            if (piece.stroke)
                painter.strokePath(path, pen);
        }
    }
    painter.restore();
}

void SVGIcon::paint(QPainter& painter, const QRectF& frame, const QColor& color) const
{
    if (!painter.isActive() || grid <= 0)
        return;
    const double scale = size / grid;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(frame.center().x() - size / 2, frame.center().y() - size / 2);
    for (const SVGPiece& piece : pieces) {
        if (!piece.isDrawable() || (!piece.fill && !piece.stroke))
            continue;
        QPainterPath path = SVGPath::painterPath(piece.d);
        path.setFillRule(Qt::WindingFill);
        // Here the path is scaled, not the painter, so the pen width below needs the same factor.
        path = QTransform::fromScale(scale, scale).map(path);
        if (piece.fill)
            painter.fillPath(path, color);
        if (piece.stroke) {
            QPen pen(color, scale * piece.lineWidth.value_or(lineWidth), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
            pen.setMiterLimit(10);
            painter.strokePath(path, pen);
        }
    }
    painter.restore();
}

QIcon SVGIcon::icon(const QColor& color, bool isTemplate) const
{
    // Made now, so that it already watches paint events when the icon is first drawn.
    if (isTemplate)
        Appearance::shared();
    // The lambda holds its own copy of this icon, so it may outlive the original. A template asks
    // for its colour at each paint and ignores `color`.
    QIcon result = PaintedIcon::make([icon = *this, color, isTemplate](QPainter& painter, const QRect& rect) {
        icon.drawImage(painter, rect, isTemplate ? SVGIcon::templateColor() : color);
    });
    result.setIsMask(isTemplate);
    return result;
}

QImage SVGIcon::image(const QColor& color, qreal devicePixelRatio) const
{
    // Rounded up so a fractional size is not cut short: size 18 at ratio 1.25 gives 22.5, so 23
    // pixels.
    const int side = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    drawImage(painter, QRectF(0, 0, side, side), color);
    painter.end();
    // Set after painting, because with a ratio in place the painter would work in logical units
    // and the rectangle above would no longer match the bitmap.
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon SVGIcon::menuImage(const QString& name, double size)
{
    const auto& table = SVGPath::overrides();
    const auto found = table.constFind(name);
    if (found == table.constEnd())
        return {};
    return SVGIcon(Verbatim {}, { SVGPiece(found.value(), false, true) }, 24, size, 1.8)
        .icon(Qt::black, true);
}
