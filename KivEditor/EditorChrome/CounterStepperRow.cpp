/*
 * Paints a label and a stepper by hand and turns left-button releases into minus or plus signals.
 * The row never changes its own number: the receiver of the signal acts on it, and the new state
 * comes back through setStepper. Painting and hit testing share the same two rectangles, measured
 * from the right edge.
 */
#include "KivEditor/EditorChrome/CounterStepperRow.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CounterStepperRow::CounterStepperRow(const QString& label, QWidget* parent)
    : QWidget(parent)
    , text(label)
{
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CounterStepperRow::setStepper(const CounterRows::Stepper& stepper)
{
    if (stepper.number == state.number && stepper.minusEnabled == state.minusEnabled
        && stepper.plusEnabled == state.plusEnabled && stepper.opacity == state.opacity)
        return;
    state = stepper;
    update();
}

QRectF CounterStepperRow::minusRect() const
{
    // The stepper is 82 px wide: 26 for minus, 30 for the number, 26 for plus. In a row of 212 px
    // minus starts at 130, the number at 156 and plus at 186.
    return QRectF(width() - 82, 0, 26, 26);
}

QRectF CounterStepperRow::plusRect() const
{
    return QRectF(width() - 26, 0, 26, 26);
}

void CounterStepperRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(state.opacity);
    const QColor ink = Ed::text().resolve(this);
    p.setPen(ink);
    p.setFont(Theme::ui(13, Theme::Weight::regular));
    p.drawText(QRectF(0, 0, width() - 90, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setFont(Theme::ui(14, Theme::Weight::medium));
    // The two opacities multiply: a disabled sign in a row dimmed to 0.5 is drawn at 0.5 × 0.35 =
    // 0.175.
    p.setOpacity(state.opacity * (state.minusEnabled ? 1 : 0.35));
    p.drawText(minusRect(), Qt::AlignCenter, QStringLiteral("\u2212"));
    p.setOpacity(state.opacity * (state.plusEnabled ? 1 : 0.35));
    p.drawText(plusRect(), Qt::AlignCenter, QStringLiteral("+"));
    p.setOpacity(state.opacity);
    p.setFont(Theme::mono(13, Theme::Weight::medium));
    p.drawText(QRectF(width() - 56, 0, 30, 26), Qt::AlignCenter, QString::number(state.number));
    QPainterPath outline;
    // Half a pixel inwards puts the 1 px line on whole pixels, so it stays crisp and inside the
    // widget.
    outline.addRoundedRect(QRectF(width() - 82, 0, 82, 26).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(QPen(Ed::line().resolve(this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void CounterStepperRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (state.minusEnabled && minusRect().contains(event->position()))
        emit minus();
    else if (state.plusEnabled && plusRect().contains(event->position()))
        emit plus();
}
