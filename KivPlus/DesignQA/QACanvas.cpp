/*
 * Paints the comparison and turns mouse input into mode and swipe changes on the model. The
 * geometry is not stored: the image and chip rectangles are worked out from the widget's size and
 * the model on each use, so painting and hit testing agree. A paint goes from the image layers to
 * the marks or the swipe handle, both clipped to the image, and then to the chips below it. The
 * model's changed signal schedules the next repaint.
 */
#include "KivPlus/DesignQA/QACanvas.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/DesignQA/DesignQAModel.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace QACanvasLocal {

constexpr double chipsGap = 10;
constexpr double chipHeight = 24;

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace QACanvasLocal

QACanvas::QACanvas(DesignQAModel& observed, QWidget* parent)
    : QWidget(parent)
    , model(&observed)
{
    // The widget does not fill its whole area, so Qt must paint what lies behind it first; that
    // lets the backdrop show around the image.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&observed, &DesignQAModel::changed, this, qOverload<>(&QWidget::update));
}

// Takes the tighter of the two ratios, without a cap at 1, so a small shot is enlarged. For 800 x
// 640 available and a 1600 x 1000 shot, the width gives 0.5 and the height 600 / 1000 = 0.6, so
// the scale is 0.5. The floors keep the divisors above zero and the height ratio positive in a
// very low widget.
double QACanvas::fitScale(const QSizeF& available, const QSizeF& shot)
{
    const double W = std::max(1.0, shot.width());
    const double H = std::max(1.0, shot.height());
    return std::min(available.width() / W, std::max(available.height() - 40, 40.0) / H);
}

// Centres the image and the chip row as one block. With an 800 x 640 widget and the image shown at
// 800 x 500, the block is 500 + 10 + 24 = 534 high, so the image starts at 53 and the chips at
// 563. The result is empty once the model is gone.
QRectF QACanvas::imageRect() const
{
    if (!model)
        return {};
    const QSizeF shot = model->shot().size();
    const double k = fitScale(size(), shot);
    const QSizeF shown(shot.width() * k, shot.height() * k);
    const double total = shown.height() + QACanvasLocal::chipsGap + QACanvasLocal::chipHeight;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - total) / 2), shown);
}

QRectF QACanvas::chipRect(int index) const
{
    const QRectF image = imageRect();
    // The row is at least 360 wide, so under a narrow image it reaches past both sides, leaving
    // more room between the left chips and the right one.
    const double rowWidth = std::max(360.0, image.width());
    const QRectF row(width() / 2.0 - rowWidth / 2, image.bottom() + QACanvasLocal::chipsGap, rowWidth,
        QACanvasLocal::chipHeight);
    // Measured in semibold even though an inactive chip is drawn in regular weight, so a chip
    // keeps its width when its mode is switched on or off.
    const QFontMetricsF metrics(Theme::nsUIFont(12, Theme::Weight::semibold));
    const auto chipWidth = [&](int i) { return metrics.horizontalAdvance(chipText(i)) + 14; };
    if (index == 0)
        return QRectF(row.left(), row.top(), chipWidth(0), row.height());
    if (index == 1)
        return QRectF(row.left() + chipWidth(0) + 6, row.top(), chipWidth(1), row.height());
    return QRectF(row.right() - chipWidth(2), row.top(), chipWidth(2), row.height());
}

QString QACanvas::chipText(int index) const
{
    if (!model)
        return {};
    switch (index) {
    case 0:
        return Lang::pick(QStringLiteral("Design "), QStringLiteral("Thiết kế "))
            + QString::number(static_cast<int>(model->opacity())) + QLatin1Char('%');
    case 1:
        if (model->busy())
            return Lang::pick(QStringLiteral("Comparing…"), QStringLiteral("Đang so…"));
        return QString::number(model->regions().size())
            + Lang::pick(QStringLiteral(" regions differ"), QStringLiteral(" vùng lệch"));
    default:
        return Lang::pick(QStringLiteral("Swipe A/B"), QStringLiteral("Gạt A/B"));
    }
}

void QACanvas::paintEvent(QPaintEvent*)
{
    if (!model)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF image = imageRect();
    // Converts shot pixels to widget points for the region marks; the max avoids dividing by zero
    // for an empty shot.
    const double k = image.width() / std::max(1, model->shot().width());
    painter.save();
    painter.setClipPath(QACanvasLocal::rounded(image, 10));
    paintLayers(painter, image);
    if (model->mode() == QAMode::swipe)
        paintSwipeHandle(painter, image);
    else
        paintMarks(painter, image, k);
    // Drops the rounded clip before the chips are drawn, as they lie below the image and would be
    // cut away.
    painter.restore();
    paintChips(painter);
}

void QACanvas::paintLayers(QPainter& painter, const QRectF& image) const
{
    // White backing, so transparent parts of the shot do not let the backdrop through, and diff
    // mode shows a plain sheet while there is no difference image.
    painter.fillRect(image, Qt::white);
    switch (model->mode()) {
    case QAMode::overlay:
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(image, model->shot());
        if (!model->placedDesign().isNull()) {
            painter.setOpacity(model->opacity() / 100);
            painter.drawImage(image, model->placedDesign());
            // The marks are drawn next with this painter and must not inherit the design's
            // opacity.
            painter.setOpacity(1);
        }
        break;
    case QAMode::diff:
        // Without smoothing, scaled difference pixels keep hard edges instead of blending with
        // their neighbours.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (!model->diffImage().isNull())
            painter.drawImage(image, model->diffImage());
        break;
    case QAMode::swipe: {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(image, model->shot());
        if (!model->placedDesign().isNull()) {
            painter.save();
            // Limits the design to the part left of the divider: a swipe of 0.25 on an image 800
            // wide shows it in the first 200 points. Intersecting keeps the rounded clip set by
            // paintEvent, which a replacing clip would lose.
            painter.setClipRect(
                QRectF(image.topLeft(), QSizeF(image.width() * model->swipe(), image.height())),
                Qt::IntersectClip);
            // Covers the shot within the clip, which would otherwise show through transparent
            // parts of the design.
            painter.fillRect(image, Qt::white);
            painter.drawImage(image, model->placedDesign());
            painter.restore();
        }
        break;
    }
    }
}

void QACanvas::paintMarks(QPainter& painter, const QRectF& image, double k) const
{
    using namespace QACanvasLocal;
    const QFont badgeFont = Theme::nsUIFont(11, Theme::Weight::bold);
    const QFont captionFont = Theme::nsMonoFont(12, Theme::Weight::medium);
    for (const QAEngine::Region& region : model->regions()) {
        const bool selected = model->selected() == region.id;
        // Tiny regions stay visible through a minimum of 4 points: one 3 pixels wide at k = 0.5
        // would be 1.5 and is drawn as 4.
        const QRectF box(image.left() + region.rect.x() * k, image.top() + region.rect.y() * k,
            std::max(4.0, region.rect.width() * k), std::max(4.0, region.rect.height() * k));
        painter.fillRect(box, withAlpha(Theme::nsMarkRed(), selected ? 0.25 : 0.1));
        painter.setPen(QPen(Theme::nsMarkRed(), selected ? 2.5 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        const QRectF badge(box.left() - 6, box.top() - 6, 18, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::nsMarkRed());
        painter.drawEllipse(badge);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(region.id));
        // Only a region with a measured shift gets a caption; the others keep just the box and the
        // number.
        if (!region.dx)
            continue;
        const QString caption = region.caption();
        const QSizeF text = QFontMetricsF(captionFont).size(Qt::TextSingleLine, caption);
        const QRectF label(box.right() + 6, box.top(), text.width() + 14, text.height() + 6);
        painter.fillPath(rounded(label, 5), Theme::sun());
        painter.setFont(captionFont);
        painter.setPen(Theme::ink());
        painter.drawText(label, Qt::AlignCenter, caption);
    }
}

void QACanvas::paintSwipeHandle(QPainter& painter, const QRectF& image) const
{
    using QACanvasLocal::withAlpha;
    const double x = image.left() + image.width() * model->swipe();
    const double middle = image.center().y();
    // Soft ink shadows (radius 2 under the line, 3 under the knob) as widening, fading rings.
    painter.setPen(Qt::NoPen);
    // The rings overlap, so the tint adds up near the line: the first point beside it lies under
    // all three rectangles, the third under only the widest, which is 8 across.
    for (int ring = 3; ring >= 1; --ring) {
        painter.fillRect(QRectF(x - 1 - ring, image.top(), 2 + 2 * ring, image.height()),
            withAlpha(Theme::ink(), 0.5 / 6));
    }
    painter.fillRect(QRectF(x - 1, image.top(), 2, image.height()), Qt::white);
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(withAlpha(Theme::ink(), 0.35 / 6));
        painter.drawEllipse(QPointF(x, middle), 13.0 + ring, 13.0 + ring);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, middle), 13.0, 13.0);
    const SVGIcon icon = SVGIcon::symbol(QStringLiteral("chevron.left.forwardslash.chevron.right"),
        { SVGPiece(QStringLiteral("M9 7l-4 5 4 5M15 7l4 5-4 5")) }, 14);
    icon.paint(painter, QRectF(x - 7, middle - 7, 14, 14), Theme::ink());
}

void QACanvas::paintChips(QPainter& painter) const
{
    using namespace QACanvasLocal;
    const QAMode mode = model->mode();
    for (int i = 0; i < 3; ++i) {
        const QRectF chip = chipRect(i);
        const bool active = (i == 0 && mode == QAMode::overlay) || (i == 2 && mode == QAMode::swipe);
        if (i == 1) {
            // The status chip has no border, so diff mode shows as a stronger tint instead.
            painter.fillPath(rounded(chip, 5), withAlpha(Theme::red(), mode == QAMode::diff ? 0.22 : 0.12));
            painter.setFont(Theme::nsUIFont(12, Theme::Weight::semibold));
            painter.setPen(Theme::red());
        } else {
            painter.fillPath(rounded(chip, 5), Theme::mist());
            painter.setPen(QPen(active ? Theme::accent() : Theme::cloud(), 1));
            painter.setBrush(Qt::NoBrush);
            // Inset by half the pen width, so the 1 wide outline stays within the chip's
            // rectangle.
            painter.drawPath(rounded(chip.adjusted(0.5, 0.5, -0.5, -0.5), 5));
            painter.setFont(Theme::nsUIFont(12, active ? Theme::Weight::semibold : Theme::Weight::regular));
            painter.setPen(Theme::ink());
        }
        painter.drawText(chip, Qt::AlignCenter, chipText(i));
    }
}

void QACanvas::mousePressEvent(QMouseEvent* event)
{
    if (!model)
        return;
    const QPointF at = event->position();
    // The order must match the chip indices: pressing the status chip, index 1, switches to diff.
    const QAMode modes[] = { QAMode::overlay, QAMode::diff, QAMode::swipe };
    for (int i = 0; i < 3; ++i) {
        if (chipRect(i).contains(at)) {
            model->setMode(modes[i]);
            return;
        }
    }
    // Reached only if no chip was hit. The press itself already moves the divider, before any
    // drag.
    if (model->mode() == QAMode::swipe && imageRect().contains(at)) {
        swiping = true;
        dragSwipe(at.x());
    }
}

// The image bounds are not tested here, so a drag keeps following the pointer past the image's
// edges.
void QACanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (swiping && (event->buttons() & Qt::LeftButton))
        dragSwipe(event->position().x());
}

// Turns a widget x into a fraction of the image width: 200 points into an image 800 wide gives
// 0.25. A position outside the image gives a value below 0 or above 1, passed on as it is. An
// image less than 1 wide takes the clamped branch, which avoids dividing by zero.
void QACanvas::dragSwipe(double x)
{
    const QRectF image = imageRect();
    const double local = x - image.left();
    model->setSwipe(image.width() < 1 ? std::clamp(local, 0.0, 1.0) : local / image.width());
}
