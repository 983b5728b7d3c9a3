/*
 * Fills its rectangle with a colour held by address, so the colour must outlive the widget.
 */
#include "KivPlus/Kit/PlusFill.h"

#include <QPainter>

PlusFill::PlusFill(const Ed::DynamicColor& fill, QWidget* parent)
    : QWidget(parent)
    , color(&fill)
{ }

void PlusFill::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), color->resolve(this));
}
