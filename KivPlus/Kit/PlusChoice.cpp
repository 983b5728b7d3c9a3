/*
 * Holds the options and the selected value and turns clicks into selection changes, with the cell
 * geometry left to cellRect in subclasses. A press records its cell, and the release chooses it if
 * it lands on the same one, so dragging off cancels.
 */
#include "KivPlus/Kit/PlusChoice.h"

#include <QMouseEvent>

PlusChoice::PlusChoice(QList<Option> options, const QVariant& selection, QWidget* parent)
    : QWidget(parent)
    , optionList(std::move(options))
    , selected(selection)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlusChoice::setSelection(const QVariant& value)
{
    if (selected == value)
        return;
    selected = value;
    update();
}

bool PlusChoice::isSelected(int index) const
{
    return index >= 0 && index < optionList.size() && optionList.at(index).value == selected;
}

int PlusChoice::cellAt(const QPointF& point) const
{
    for (int i = 0; i < optionList.size(); ++i) {
        if (cellRect(i).contains(point))
            return i;
    }
    return -1;
}

QRectF PlusChoice::shareOf(int index, double start, double span, double gap, double top, double height) const
{
    const qsizetype count = optionList.size();
    if (count == 0)
        return {};
    // Three cells in a span of 100 with gaps of 5 get (100 - 10) / 3 = 30 each, at offsets 0, 35
    // and 70. Gaps wider than the span give zero-width cells, not negative ones.
    const double cell = std::max(0.0, (span - gap * double(count - 1)) / double(count));
    return { start + double(index) * (cell + gap), top, cell, height };
}

void PlusChoice::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
    event->accept();
}

void PlusChoice::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = std::exchange(pressed, -1);
    if (event->button() != Qt::LeftButton || index < 0 || cellAt(event->position()) != index)
        return;
    const QVariant value = optionList.at(index).value;
    setSelection(value);
    // Emitted even when the clicked cell was already selected.
    emit selectionChanged(value);
}
