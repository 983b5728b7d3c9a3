/*
 * A button that sizes itself to its two texts and leaves measuring and drawing to ReadoutLines,
 * with 8 units kept free at either side.
 */
#include "KivEditor/EditorChrome/ReadoutButton.h"

#include "KivEditor/EditorChrome/ReadoutLines.h"

#include <QPainter>

#include <cmath>

ReadoutButton::ReadoutButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ReadoutButton::setTexts(const QString& value, const QString& caption)
{
    if (value == valueText && caption == captionText)
        return;
    // Must be measured before the texts are replaced, because sizeHint reads them.
    const QSize before = sizeHint();
    valueText = value;
    captionText = caption;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize ReadoutButton::sizeHint() const
{
    // Rounded up so the longer line still fits: 40.2 becomes 41, plus 16 makes 57.
    return { int(std::ceil(ReadoutLines::width(valueText, captionText))) + 16, 34 };
}

void ReadoutButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ReadoutLines::paint(painter, *this, 8, width() - 16, valueText, captionText);
}
