/*
 * A flat button that paints itself from its hover and pressed state. Entering and leaving set the
 * hover flag and ask for a repaint, and painting picks the ground and text colour from it.
 */
#include "KivShell/Onboarding/WelcomeSkipButton.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

WelcomeSkipButton::WelcomeSkipButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Theme::nsUIFont(12, Theme::Weight::medium));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WelcomeSkipButton::sizeHint() const
{
    // The extra 20 leaves 10 on either side of the text.
    return { int(std::ceil(KitText::singleLineWidth(text(), font()) + 20)), 30 };
}

void WelcomeSkipButton::enterEvent(QEnterEvent* event)
{
    hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WelcomeSkipButton::leaveEvent(QEvent* event)
{
    hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WelcomeSkipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressing fades the ground and the text together.
    painter.setOpacity(isDown() ? 0.75 : 1.0);
    if (hover) {
        QColor ground = Ed::line().resolve(this);
        // Scales the colour's own alpha, so 0.5 would become 0.3.
        ground.setAlphaF(ground.alphaF() * 0.6);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, ground);
    }
    painter.setPen((hover ? Ed::text() : Ed::textMuted()).resolve(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
