/*
 * Paints the well and links it to the shared colour panel. A click queues openPanel, which hands
 * the panel the shown colour and a callback; each colour coming back is made opaque, shown through
 * setColor and then reported with `picked`. As setColor itself emits nothing, an owner can update
 * the well from a `picked` handler without a loop.
 */
#include "KivPlus/Beautify/ColorWell.h"

#include "KivEditor/EditorChrome/ColorPanelBridge.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/MainQueue.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ColorWell::ColorWell(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , shown(color)
{
    setFixedSize(38, 26);
    setCursor(Qt::PointingHandCursor);
    // The panel opens after the click has been handled, never from inside it.
    connect(this, &QAbstractButton::clicked, this, [self = QPointer(this)] {
        MainQueue::async([self] {
            if (self)
                self->openPanel();
        });
    });
}

void ColorWell::setColor(const QColor& color)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    if (shown == opaque)
        return;
    shown = opaque;
    update();
}

void ColorWell::openPanel()
{
    ColorPanelBridge::shared().attach(shown, this, [self = QPointer(this)](const QColor& color) {
        if (!self)
            return;
        // An invalid colour is shown and reported as black.
        QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
        rgb.setAlpha(255);
        self->setColor(rgb);
        emit self->picked(rgb);
    });
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline inside the widget, so its edges are not
    // cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.fillPath(shape, shown);
    painter.setPen(QPen(Ed::lineStrong().resolve(this), 1));
    painter.drawPath(shape);
}
