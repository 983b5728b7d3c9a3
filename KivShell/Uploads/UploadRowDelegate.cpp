/*
 * Paints one row of the uploads list and turns mouse and tooltip events on it into button hits.
 * There are no child widgets: buttonRect computes a button's place from the row's rectangle, and
 * paint, editorEvent and helpEvent all rest on it (the last two through buttonAt), so drawing and
 * hit testing stay in step. The record and its busy state are asked from the model at each call.
 * The view supplies the palette, thumbnail, spinner angle and hovered button through the public
 * fields, which paint only reads.
 */
#include "KivShell/Uploads/UploadRowDelegate.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Support/ShellIcons.h"
#include "KivShell/Support/ShellSupport.h"
#include "KivShell/Uploads/UploadsModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace UploadRowDelegateLocal {

constexpr double pad = 14;
constexpr double buttonSide = 30;
constexpr double buttonGap = 2;

const QList<SVGPiece>& piecesFor(UploadRowDelegate::Button button)
{
    switch (button) {
    case UploadRowDelegate::Button::copy:
        return ShellIcons::docOnDoc();
    case UploadRowDelegate::Button::open:
        return ShellIcons::link();
    case UploadRowDelegate::Button::remove:
        return ShellIcons::trash();
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new button is left out.
    return ShellIcons::trash();
}

} // namespace UploadRowDelegateLocal

UploadRowDelegate::UploadRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{ }

QRectF UploadRowDelegate::buttonRect(const QRect& row, Button button)
{
    // The enum's values serve as slot numbers, so reordering Button also moves the buttons on
    // screen.
    const int slot = static_cast<int>(button); // copy, open, remove from left to right
    // QRect::right() is left + width - 1, hence the + 1. A row at x 0 that is 400 wide gives right
    // = 386 and left = 292, 324 and 356 for slots 0, 1 and 2; the last button ends at 386 again.
    const double right = row.right() + 1 - UploadRowDelegateLocal::pad;
    const double left = right - 3 * UploadRowDelegateLocal::buttonSide - 2 * UploadRowDelegateLocal::buttonGap
        + slot * (UploadRowDelegateLocal::buttonSide + UploadRowDelegateLocal::buttonGap);
    // The separator's point is left out: (61 - 1 - 30) / 2 puts the button 15 below the row's top.
    // The fixed rowHeight counts here, not row.height().
    const double top = row.top() + (rowHeight - 1 - UploadRowDelegateLocal::buttonSide) / 2.0;
    return QRectF(left, top, UploadRowDelegateLocal::buttonSide, UploadRowDelegateLocal::buttonSide);
}

std::optional<UploadRowDelegate::Button> UploadRowDelegate::buttonAt(const QRect& row, const QPoint& point)
{
    for (const Button button : { Button::copy, Button::open, Button::remove }) {
        // The gaps belong to no button: in a 400-wide row at x 0, x 322 still hits copy, 323 hits
        // nothing and 324 hits open.
        if (buttonRect(row, button).contains(point))
            return button;
    }
    return std::nullopt;
}

QString UploadRowDelegate::help(Button button)
{
    switch (button) {
    case Button::copy:
        return Lang::pick(QStringLiteral("Copy link"), QStringLiteral("Chép liên kết"));
    case Button::open:
        return Lang::pick(QStringLiteral("Open in browser"), QStringLiteral("Mở trong trình duyệt"));
    case Button::remove:
        return Lang::pick(QStringLiteral("Delete from the store"), QStringLiteral("Xoá khỏi kho lưu trữ"));
    }
    return {};
}

QSize UploadRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight);
}

void UploadRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UploadRecord record = index.data(UploadsModel::RecordRole).value<UploadRecord>();
    // Both callbacks may be unset: without dark the light palette is used, and without thumbnail
    // only the filled shape shows.
    const bool isDark = dark && dark();
    const QColor primary = isDark ? Theme::snow() : Theme::ink();
    const QColor secondary = isDark ? Theme::fog() : Theme::slate();
    const QColor line = isDark ? Theme::steel() : Theme::cloud();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Thumbnail: the filled shape, and the image on top when there is one.
    const QRectF thumbBox(row.left() + UploadRowDelegateLocal::pad, row.top() + 8, 64, 44);
    QPainterPath shape;
    shape.addRoundedRect(thumbBox, 6, 6);
    painter->fillPath(shape, isDark ? Theme::navy() : Theme::mist());
    const QImage image = thumbnail ? thumbnail(record) : QImage();
    if (!image.isNull()) {
        // A second save, so that the clip ends before the outline is drawn; under the clip the
        // outer half of that line would be cut off.
        painter->save();
        painter->setClipPath(shape);
        // Scaled to cover the box, with the overflow clipped: a 240 x 120 image becomes 88 x 44 in
        // the 64 x 44 box and loses 12 on each side.
        const QSizeF filled = QSizeF(image.size()).scaled(thumbBox.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(thumbBox.center().x() - filled.width() / 2,
            thumbBox.center().y() - filled.height() / 2, filled.width(), filled.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
        painter->restore();
    }
    painter->setPen(QPen(line, 1));
    painter->drawPath(shape);

    // Texts between the thumbnail and the buttons.
    const double textLeft = thumbBox.right() + 12;
    const double textRight = buttonRect(row, Button::copy).left() - 8;
    // In a very narrow row the buttons start left of the text, which would make the width
    // negative.
    const double width = std::max(0.0, textRight - textLeft);
    const QFont mono = Theme::nsMonoFont(12, QFont::Medium);
    const QFont small = Theme::nsUIFont(11, QFont::Normal);
    const QFontMetricsF monoMetrics(mono);
    const QFontMetricsF smallMetrics(small);
    const double blockHeight = monoMetrics.height() + 3 + smallMetrics.height();
    double y = row.top() + (rowHeight - 1 - blockHeight) / 2;
    painter->setFont(mono);
    painter->setPen(primary);
    const QString link = QString::fromUtf8(record.link.toEncoded());
    // Elided in the middle, so that both the host and the end of the link stay readable.
    painter->drawText(QRectF(textLeft, y, width, monoMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        monoMetrics.elidedText(link, Qt::ElideMiddle, width));
    y += monoMetrics.height() + 3;
    painter->setFont(small);
    painter->setPen(secondary);
    const QString detail = record.fileName + QStringLiteral(" · ") + relativeDateText(record.date);
    painter->drawText(QRectF(textLeft, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        smallMetrics.elidedText(detail, Qt::ElideRight, width));

    // Buttons, or a spinner in place of the trash while the deletion runs.
    const bool busy = index.data(UploadsModel::BusyRole).toBool();
    for (const Button button : { Button::copy, Button::open, Button::remove }) {
        const QRectF box = buttonRect(row, button);
        if (button == Button::remove && busy) {
            const QRectF ring = box.adjusted(8, 8, -8, -8);
            painter->setPen(QPen(line, 2));
            painter->drawEllipse(ring);
            painter->setPen(QPen(primary, 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The minus sign makes a growing spinnerAngle turn clockwise, and 90 * 16 is
            // a quarter circle.
            painter->drawArc(ring, static_cast<int>(-spinnerAngle * 16), 90 * 16);
            continue;
        }
        if (hovered && hovered->first == index.row() && hovered->second == button) {
            QPainterPath soft;
            soft.addRoundedRect(box, 6, 6);
            painter->fillPath(soft, isDark ? Theme::navy() : Theme::mist());
        }
        const SVGIcon icon(UploadRowDelegateLocal::piecesFor(button), 24, 16, 1.8);
        icon.paint(*painter, box, primary);
    }

    // row.bottom() is the row's last point, top + 60 for a height of 61, just below the
    // thumbnail's lower margin.
    painter->fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), line);
    painter->restore();
}

bool UploadRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const std::optional<Button> button = buttonAt(option.rect, mouse->position().toPoint());
    // The spinner stands in the trash's place during a deletion, so a click there must not ask for
    // a second one.
    if (!button || (*button == Button::remove && index.data(UploadsModel::BusyRole).toBool()))
        return false;
    emit clicked(index, *button);
    return true;
}

bool UploadRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const std::optional<Button> button = buttonAt(option.rect, event->pos());
    if (!button || (*button == Button::remove && index.data(UploadsModel::BusyRole).toBool())) {
        // Away from the buttons a tooltip still showing is hidden. Both paths return true, so the
        // base class's tooltip handling is never used.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), help(*button), view);
    return true;
}
