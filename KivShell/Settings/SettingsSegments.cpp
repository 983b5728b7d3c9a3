/*
 * Lays out, paints and hit-tests a row of segments from one list of options. Widths come from the
 * titles, and segmentRect adds them up, so painting and clicking agree on where a segment lies. A
 * press remembers its segment and the release compares it with its own; on a match the selection
 * changes first and then chosen is sent.
 */
#include "KivShell/Settings/SettingsSegments.h"

#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace SettingsSegmentsLocal {

QFont segmentFont()
{
    return Theme::nsUIFont(12, Theme::Weight::medium);
}

constexpr double padX = 12;
constexpr double height = 28;

} // namespace SettingsSegmentsLocal

SettingsSegments::SettingsSegments(QList<Option> options, const QVariant& selection, QWidget* parent)
    : QWidget(parent)
    , optionList(std::move(options))
    , selected(selection)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SettingsSegments::setSelection(const QVariant& value)
{
    if (value == selected)
        return;
    selected = value;
    update();
}

void SettingsSegments::setOptions(QList<Option> options)
{
    optionList = std::move(options);
    // The size policy is fixed, so the control gets a width that fits the new titles only when the
    // layout asks for the hint again.
    updateGeometry();
    update();
}

QList<double> SettingsSegments::segmentWidths() const
{
    const QFontMetricsF metrics(SettingsSegmentsLocal::segmentFont());
    QList<double> widths;
    // Each width is rounded up before it is summed, so segments start on whole units: a title 30.2
    // wide gives 54.2 with its padding, hence 55.
    for (const Option& option : optionList)
        widths << std::ceil(metrics.horizontalAdvance(option.second) + 2 * SettingsSegmentsLocal::padX);
    return widths;
}

QRectF SettingsSegments::segmentRect(int index) const
{
    const QList<double> widths = segmentWidths();
    // An index out of range gives an empty rectangle. Otherwise the widths before it are added:
    // with 55, 40 and 60, index 2 starts at 95.
    if (index < 0 || index >= widths.size())
        return {};
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += widths[i];
    return { x, 0, widths[index], SettingsSegmentsLocal::height };
}

int SettingsSegments::segmentAt(const QPoint& point) const
{
    for (int i = 0; i < optionList.size(); ++i) {
        // QRectF counts its edges as inside, so on a shared edge the left segment wins: if the
        // first is 55 wide, x 55 gives 0.
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

SettingsSegments::SegmentColors SettingsSegments::segmentColors(bool isSelected, bool dark)
{
    if (isSelected)
        return { Theme::snow(), dark ? Theme::steel() : Theme::ink() };
    return { SettingsPalette::snowInk(dark), QColor(Qt::transparent) };
}

QSize SettingsSegments::sizeHint() const
{
    double width = 0;
    for (double w : segmentWidths())
        width += w;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(SettingsSegmentsLocal::height) };
}

void SettingsSegments::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF bounds = QRectF(rect());
    QPainterPath panel;
    panel.addRoundedRect(bounds, 8, 8);
    painter.fillPath(panel, dark ? Theme::night() : QColor(Qt::white));
    painter.save();
    // The clip keeps the square fills of the end segments within the rounded corners. The outline
    // follows after restore, so it lies on top of the fills.
    painter.setClipPath(panel);
    painter.setFont(SettingsSegmentsLocal::segmentFont());
    for (int i = 0; i < optionList.size(); ++i) {
        const QRectF segment = segmentRect(i);
        const SegmentColors colors = segmentColors(optionList[i].first == selected, dark);
        if (colors.fill.alpha() > 0)
            painter.fillRect(segment, colors.fill);
        painter.setPen(colors.text);
        painter.drawText(segment, Qt::AlignCenter, optionList[i].second);
    }
    painter.restore();
    painter.setPen(QPen(SettingsPalette::steelCloud(dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

void SettingsSegments::mousePressEvent(QMouseEvent* event)
{
    // Another button stores -1, which no segment matches on release.
    pressed = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
}

void SettingsSegments::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position().toPoint());
    // A press that is dragged to another segment or off the control chooses nothing.
    const bool click = index >= 0 && index == pressed;
    pressed = -1;
    if (!click)
        return;
    // The value is copied first, since a listener of chosen may replace the options. A click on
    // the selected segment still sends chosen, although setSelection then does nothing.
    const QVariant value = optionList[index].first;
    setSelection(value);
    emit chosen(value);
}
