/*
 * Paints a rounded text button whose look comes from a few state fields: title, primary flag,
 * optional on state, size and hover. The setters and hover events change that state and schedule a
 * repaint, and paintEvent rebuilds fill, ink and label from it. Measuring and painting share
 * label() and font(), so the check mark and the weight count towards the width.
 */
#include "KivOCR/TextGrab/ChipButton.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

ChipButton::ChipButton(
    const QString& title, bool primary, std::optional<bool> on, bool small, QWidget* parent)
    : QAbstractButton(parent)
    , chipTitle(title)
    , primaryChip(primary)
    , onState(on)
    , smallChip(small)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void ChipButton::setTitle(const QString& title)
{
    if (chipTitle == title)
        return;
    chipTitle = title;
    setAccessibleName(title);
    // The size policy is Fixed, so the layout must be told that sizeHint() changed, or the new
    // title would be drawn in the old width.
    updateGeometry();
    update();
}

void ChipButton::setPrimary(bool primary)
{
    primaryChip = primary;
    update();
}

void ChipButton::setOn(std::optional<bool> on)
{
    if (onState == on)
        return;
    onState = on;
    updateGeometry();
    update();
}

QString ChipButton::label(const QString& title, std::optional<bool> on)
{
    // Unset and false both give the bare title, so a plain button and a toggle that is off look
    // alike.
    return on.value_or(false) ? title + QStringLiteral(" ✓") : title;
}

QFont ChipButton::font() const
{
    return Theme::nsUIFont(11, primaryChip ? Theme::Weight::semibold : Theme::Weight::medium);
}

QColor ChipButton::fill(bool hovered) const
{
    if (primaryChip)
        return hovered ? Theme::accentDeep() : Theme::accent();
    QColor color = Ed::line().resolve(this);
    color.setAlphaF(hovered ? 0.8f : 1.0f);
    return color;
}

QSize ChipButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A small chip whose label is 40 wide asks for 40 + 2 * 8 = 56 by 22.
    return { metrics.horizontalAdvance(label()) + 2 * sidePadding(), chipHeight() };
}

void ChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled chip ignores hovering and shows its resting fill at half opacity.
    QColor ground = fill(hovering && isEnabled());
    if (!isEnabled())
        ground.setAlphaF(ground.alphaF() * 0.5f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius(), radius());
    painter.fillPath(path, ground);
    QColor ink = primaryChip ? Theme::ink() : Ed::text().resolve(this);
    if (!isEnabled())
        ink.setAlphaF(0.45f);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, label());
}

void ChipButton::enterEvent(QEnterEvent* event)
{
    hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChipButton::leaveEvent(QEvent* event)
{
    hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
