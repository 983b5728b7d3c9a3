/*
 * Paints the mascot in its current mood at a fixed size; a new mood asks for a repaint, the same
 * mood does nothing.
 */
#include "KivKit/UI/KivMascotView.h"

#include "KivKit/UI/Mascot.h"

#include <QPainter>

#include <cmath>

KivMascotView::KivMascotView(KivMood mood, double size, std::optional<bool> spark, QWidget* parent)
    : QWidget(parent)
    , currentMood(mood)
    , sideLength(size)
    , sparkShown(spark)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void KivMascotView::setMood(KivMood mood)
{
    if (mood == currentMood)
        return;
    currentMood = mood;
    update();
}

QSize KivMascotView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(sideLength));
    return { side, side };
}

void KivMascotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centres the exact side in the rounded-up widget: a side of 40.5 in 41 pixels starts at 0.25.
    const QRectF box((width() - sideLength) / 2, (height() - sideLength) / 2, sideLength, sideLength);
    Mascot::draw(painter, currentMood, box, true, sparkShown);
}
