/*
 * Paints a caption and rows of round swatches as one widget, ending in a dashed "+" for another
 * colour. Painting, hit testing and tooltips share one numbering: indices into swatches() are
 * colours, and the index just past them is the "+". setCurrent() only changes what is shown;
 * clicks are reported by signal, and the receiver decides whether the current colour changes.
 */
#include "KivEditor/EditorChrome/ColorSwatchGrid.h"

#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorChrome/ColorSwatches.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace ColorSwatchGridLocal {
constexpr double side = 22;
constexpr double gap = 8;
constexpr int columns = 7;
} // namespace ColorSwatchGridLocal

ColorSwatchGrid::ColorSwatchGrid(QWidget* parent)
    : QWidget(parent)
{
    setFont(Theme::ui(13, Theme::Weight::regular));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ColorSwatchGrid::setCurrent(const RGBA& color)
{
    // Compared before currentColor is overwritten. A custom swatch that appears or goes changes
    // the number of items and perhaps of rows, so the size hint must be asked again; swapping one
    // custom colour for another needs only a repaint.
    const bool rows = ColorSwatches::customColor(color).has_value()
        != ColorSwatches::customColor(currentColor).has_value();
    if (color == currentColor)
        return;
    currentColor = color;
    if (rows)
        updateGeometry();
    update();
}

QList<RGBA> ColorSwatchGrid::swatches() const
{
    QList<RGBA> list = ColorSwatches::palette();
    // The custom colour goes last, so the palette's indices do not shift.
    if (const auto custom = ColorSwatches::customColor(currentColor))
        list << *custom;
    return list;
}

double ColorSwatchGrid::gridTop() const
{
    return fontMetrics().height() + ColorSwatchGridLocal::gap;
}

QRectF ColorSwatchGrid::itemRect(int index) const
{
    using namespace ColorSwatchGridLocal;
    const int row = index / columns, column = index % columns;
    // Index 9 is row 1, column 2: x is 60 and y lies 30 below gridTop().
    return QRectF(column * (side + gap), gridTop() + row * (side + gap), side, side);
}

int ColorSwatchGrid::itemAt(const QPointF& point) const
{
    for (int i = 0; i < itemCount(); ++i) {
        const QRectF r = itemRect(i);
        const QPointF d = point - r.center();
        // Only the disc counts, so a click in a square's corner or in the gaps hits nothing and
        // gives -1.
        if (std::hypot(d.x(), d.y()) <= r.width() / 2)
            return i;
    }
    return -1;
}

QString ColorSwatchGrid::toolTipFor(int index) const
{
    const QList<RGBA> list = swatches();
    if (index >= 0 && index < list.size())
        return colorCopyText(list[index].color(), AppSettings::shared().colorCopyFormat());
    // Here and in the release handler, the index one past the colours stands for the "+"; -1 falls
    // through to an empty tip.
    if (index == list.size())
        return Lang::pick(QStringLiteral("Other colour"), QStringLiteral("Màu khác"));
    return {};
}

QSize ColorSwatchGrid::sizeHint() const
{
    using namespace ColorSwatchGridLocal;
    // Rounds up to whole rows: 15 items give 21 / 7 = 3, which take 3 × 22 + 2 × 8 = 82 px below
    // the caption, at a width of 202.
    const int rows = (itemCount() + columns - 1) / columns;
    return QSize(int(columns * side + (columns - 1) * gap),
        int(std::ceil(gridTop() + rows * side + (rows - 1) * gap)));
}

bool ColorSwatchGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipFor(itemAt(help->pos()));
        // Moving from a swatch to a gap has to remove the old tip.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void ColorSwatchGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Ed::textMuted().resolve(this));
    p.drawText(QRectF(0, 0, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
        Lang::pick(QStringLiteral("Colour"), QStringLiteral("Màu")));
    const QList<RGBA> list = swatches();
    for (int i = 0; i < list.size(); ++i) {
        const QRectF r = itemRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(list[i].color());
        p.drawEllipse(r);
        if (ColorSwatches::bordered(list[i])) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Theme::slate(), 1));
            p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (list[i] == currentColor) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Ed::text().resolve(this), 2));
            // The outer edge lies 3 px outside the swatch; moving in by half the 2-px pen leaves a
            // clear 1-px gap between disc and ring. Neighbouring swatches are 8 px apart, so the
            // ring does not touch them.
            p.drawEllipse(r.adjusted(-3, -3, 3, 3).adjusted(1, 1, -1, -1));
        }
    }
    const QRectF other = itemRect(int(list.size()));
    const QColor muted = Ed::textMuted().resolve(this);
    QPen dashed(muted, 1);
    // Dash lengths count in pen widths, which are pixels at a width of 1.
    dashed.setDashPattern({ 2.5, 2 });
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(other.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(muted);
    p.setFont(Theme::ui(15, Theme::Weight::regular));
    p.drawText(other.translated(0, -0.5), Qt::AlignCenter, QStringLiteral("+"));
}

void ColorSwatchGrid::mousePressEvent(QMouseEvent* event)
{
    // Another button stores -1, so its release cannot choose a colour.
    pressed = event->button() == Qt::LeftButton ? itemAt(event->position()) : -1;
}

void ColorSwatchGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int item = itemAt(event->position());
    // Press and release must hit the same item, so dragging off a swatch cancels the choice.
    const bool same = item >= 0 && item == pressed;
    pressed = -1;
    if (!same)
        return;
    // A local copy keeps the chosen colour valid even if a receiver calls setCurrent() while the
    // signal is being delivered.
    const QList<RGBA> list = swatches();
    if (item < list.size())
        emit chosen(list[item]);
    else
        emit otherColour();
}
