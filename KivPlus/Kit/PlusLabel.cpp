#include "KivPlus/Kit/PlusLabel.h"

PlusLabel::PlusLabel(const QString& text, const QFont& font, const Ed::DynamicColor& color, QWidget* parent)
    : QLabel(text, parent)
    , color(&color)
{
    setFont(font);
}

void PlusLabel::setColor(const Ed::DynamicColor& value)
{
    color = &value;
    update();
}

void PlusLabel::paintEvent(QPaintEvent* event)
{
    const QColor shown = color->resolve(this);
    if (palette().color(QPalette::WindowText) != shown) {
        QPalette tinted = palette();
        tinted.setColor(QPalette::WindowText, shown);
        setPalette(tinted);
    }
    QLabel::paintEvent(event);
}
