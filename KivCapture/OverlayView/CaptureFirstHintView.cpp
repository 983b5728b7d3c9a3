/*
 * Paints a dot and one line of help in a pill whose opacity is the product of two fades, one for
 * drags and one for expiry. Signals from the model and the language lead back to a new size hint
 * and a repaint. A timer started once ends in the expired flag, after which showsContent is false
 * for good: the view asks for no room and paints nothing.
 */
#include "KivCapture/OverlayView/CaptureFirstHintView.h"

#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayView/ChromeFade.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

CaptureFirstHintView::CaptureFirstHintView(ChromeModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    // Starts from the present drag state, so a view built in the middle of a drag does not flash
    // up.
    dragFade = new ChromeFade(
        model.dragging() ? 0 : 1, [this] { update(); }, this);
    expiryFade = new ChromeFade(
        1, [this] { update(); }, this);
    connect(&model, &ChromeModel::draggingChanged, this,
        [this](bool dragging) { dragFade->set(dragging ? 0 : 1, 150); });
    connect(&model, &ChromeModel::changed, this, [this] {
        updateGeometry();
        update();
        // The hint may be turned on only after construction, so each model change tries again to
        // start the timer.
        scheduleExpiry();
    });
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        updateGeometry();
        update();
    });
    scheduleExpiry();
}

bool CaptureFirstHintView::showsContent() const
{
    return model.showFirstHint() && !expired;
}

void CaptureFirstHintView::scheduleExpiry()
{
    // The flag keeps later changes from starting a second timer; the 5 s run from the first time
    // the model shows the hint.
    if (!model.showFirstHint() || expired || expiryScheduled)
        return;
    expiryScheduled = true;
    QPointer<CaptureFirstHintView> weak(this);
    QTimer::singleShot(5000, this, [weak] {
        if (!weak)
            return;
        weak->expiryFade->set(0, 200);
        // Waits out the 200 ms fade before the size collapses, so the bubble fades in place and is
        // gone at 5.2 s.
        QTimer::singleShot(200, weak, [weak] {
            if (!weak)
                return;
            weak->expired = true;
            weak->updateGeometry();
            weak->update();
        });
    });
}

QSize CaptureFirstHintView::sizeHint() const
{
    if (!showsContent())
        return QSize(0, 0);
    const QString text = Lang::pick(QStringLiteral("Drag to select an area · Esc to cancel"),
        QStringLiteral("Kéo để chọn vùng · Esc để huỷ"));
    const QFontMetricsF metrics(Theme::nsUIFont(12, QFont::Medium));
    return QSize(static_cast<int>(std::ceil(6 + 8 + metrics.horizontalAdvance(text) + 24)),
        static_cast<int>(std::ceil(std::max(6.0, metrics.height()) + 12)));
}

void CaptureFirstHintView::paintEvent(QPaintEvent*)
{
    if (!showsContent())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The fades multiply, so a drag at half opacity during a half-finished expiry shows a quarter.
    painter.setOpacity(dragFade->value() * expiryFade->value());
    OverlayPill::drawPanel(painter, rect(), 10);
    const double midY = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(model.purpose().isOCR() ? Theme::lime() : Theme::accent());
    painter.drawEllipse(QRectF(12, midY - 3, 6, 6));
    const QFont font = Theme::nsUIFont(12, QFont::Medium);
    const QString text = Lang::pick(QStringLiteral("Drag to select an area · Esc to cancel"),
        QStringLiteral("Kéo để chọn vùng · Esc để huỷ"));
    OverlayPill::drawText(
        painter, QPointF(12 + 6 + 8, midY - QFontMetricsF(font).height() / 2), text, font, Theme::snow());
}
