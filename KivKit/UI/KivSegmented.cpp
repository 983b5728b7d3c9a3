/*
 * Draws a row of equal segments and turns a click into a selection. The selection is a value, not
 * an index: painting compares it with each option's value, so options with equal values light up
 * together and an unknown value lights none. Painting and hit testing divide the current width in
 * the same way. A press stores its segment, and a release on the same one changes the selection
 * and emits the signal.
 */
#include "KivKit/UI/KivSegmented.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double segmentHeight = 30;

QFont titleFont(bool selected)
{
    return Theme::nsFont(selected ? Theme::TextStyle::bodySemibold : Theme::TextStyle::bodyMedium);
}

} // namespace

KivSegmented::KivSegmented(QList<Option> options, const QVariant& selection, std::optional<bool> dark,
    std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent)
    , optionList(std::move(options))
    , selected(selection)
    , dark(dark)
    , accent(std::move(accent))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KivSegmented::setSelection(const QVariant& value)
{
    selected = value;
    update();
}

bool KivSegmented::isSegmentSelected(int index) const
{
    // An index out of range gives false, so the -1 from segmentAt may be passed.
    return index >= 0 && index < optionList.size() && optionList[index].first == selected;
}

bool KivSegmented::usesDarkPalette() const
{
    return dark.value_or(Appearance::isDark(this));
}

KivSegmented::SegmentColors KivSegmented::segmentColors(
    bool selected, bool dark, const std::optional<QColor>& accent)
{
    // An accent replaces the palette's colours for a selected segment and has no effect on the
    // others.
    if (selected && accent)
        return { Theme::ink(), *accent };
    if (selected)
        return dark ? SegmentColors { Theme::snow(), Theme::steel() }
                    : SegmentColors { QColor(Qt::white), Theme::ink() };
    return { dark ? Theme::snow() : Theme::ink(), QColor(Qt::transparent) };
}

std::pair<QColor, QColor> KivSegmented::rowColors(bool dark)
{
    return dark ? std::pair { Theme::night(), Theme::steel() }
                : std::pair { QColor(Qt::white), Theme::cloud() };
}

QSize KivSegmented::sizeHint() const
{
    double widest = 0;
    // The widest title in the selected font, plus 12 pixels on each side, sets the width of every
    // segment: titles 40 and 61 wide give 85 × 2 = 170. An empty list gives width 0.
    for (const Option& option : optionList)
        widest = std::max(widest, KitText::singleLineWidth(option.second, titleFont(true)) + 24);
    return { static_cast<int>(std::ceil(widest * std::max<qsizetype>(1, optionList.size()))),
        static_cast<int>(segmentHeight) };
}

QSize KivSegmented::minimumSizeHint() const
{
    return sizeHint();
}

QRectF KivSegmented::segmentRect(int index) const
{
    // Widths stay fractional so that the segments fill the row: 100 pixels over 3 options puts the
    // last one at 66.67.
    const double w = optionList.isEmpty() ? 0 : double(width()) / optionList.size();
    return { index * w, 0, w, double(height()) };
}

int KivSegmented::segmentAt(const QPoint& point) const
{
    if (optionList.isEmpty() || !rect().contains(point))
        return -1;
    const int index = static_cast<int>(point.x() / (double(width()) / optionList.size()));
    // Keeps rounding at the right edge from giving an index past the last option.
    return std::clamp(index, 0, static_cast<int>(optionList.size()) - 1);
}

void KivSegmented::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isDark = usesDarkPalette();
    const auto [ground, outline] = rowColors(isDark);
    QPainterPath shape;
    shape.addRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::medium, Theme::Radius::medium);
    painter.fillPath(shape, ground);
    painter.save();
    // Cuts the square fills of the end segments to the rounded row.
    painter.setClipPath(shape);
    for (int i = 0; i < optionList.size(); ++i) {
        const bool on = isSegmentSelected(i);
        const SegmentColors c = segmentColors(on, isDark, accent);
        const QRectF box = segmentRect(i);
        painter.fillRect(box, c.fill);
        painter.setFont(titleFont(on));
        painter.setPen(c.title);
        const QRectF textBox = box.adjusted(12, 0, -12, 0);
        const QString shown = painter.fontMetrics().elidedText(
            optionList[i].second, Qt::ElideRight, static_cast<int>(textBox.width()) + 1);
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // The clip has to go before the outline is drawn, or it would cut off the outer half of the
    // stroke.
    painter.restore();
    painter.strokePath(shape, QPen(outline, 1));
}

void KivSegmented::mousePressEvent(QMouseEvent* event)
{
    pressedSegment = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
}

void KivSegmented::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    // Both are -1 when press and release miss the row, which is no click.
    const bool click = index >= 0 && index == pressedSegment;
    pressedSegment = -1;
    if (!click)
        return;
    selected = optionList[index].first;
    update();
    // Sent last, so that a slot reading selection() finds the new value; a click on a segment
    // already selected sends it too.
    emit selectionChanged(selected);
}
