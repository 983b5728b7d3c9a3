/*
 * Draws a name with a pencil right after it and hands presses to the owner, keeping no editing
 * state of its own. setName feeds the text, the enter and leave events switch the hover look, and
 * painting shortens the name to the width the layout gave. The 34 px beside the text are shared by
 * the size hints and the painting, so they have to change together.
 */
#include "KivEditor/EditorChrome/TitleNameLabel.h"

#include "KivEditor/EditorChrome/EditorTitleName.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace TitleNameLabelLocal {

QFont nameFont()
{
    return Theme::ui(14, Theme::Weight::semibold);
}

} // namespace TitleNameLabelLocal

TitleNameLabel::TitleNameLabel(EditorTitleName& nameOwner, QWidget* parent)
    : QWidget(parent)
    , owner(nameOwner)
{
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TitleNameLabel::setName(const QString& name)
{
    if (name == nameText)
        return;
    nameText = name;
    updateGeometry();
    update();
}

QSize TitleNameLabel::sizeHint() const
{
    // 7 + text + 6 + pencil 14 + 7
    const double text = QFontMetricsF(TitleNameLabelLocal::nameFont()).horizontalAdvance(nameText);
    return { int(std::ceil(text)) + 34, 28 };
}

// A name 30 px wide gives a minimum of 64, its full size; one 200 px wide gives 74 and is
// shortened below its full width.
QSize TitleNameLabel::minimumSizeHint() const
{
    // Never wider than the name needs: the pencil is drawn after the text, and a press opens the
    // rename field on the label's last 24 px, which must be where the pencil is.
    return { std::min(34 + 40, sizeHint().width()), 28 };
}

void TitleNameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, Ed::line().resolve(this));
    }
    const QColor text = Ed::text().resolve(this);
    const QFont font = TitleNameLabelLocal::nameFont();
    const double room = width() - 34;
    painter.setFont(font);
    painter.setPen(text);
    // Cutting in the middle keeps both the start and the end of a long name readable.
    const QString shown = QFontMetricsF(font).elidedText(nameText, Qt::ElideMiddle, room);
    // The shortened text is what gets measured, so the pencil follows what is drawn. For a text 60
    // px wide in a label of 94, the pencil spans 73 to 87 and leaves the 7 px margin.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(shown);
    painter.drawText(QRectF(7, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    QColor pencil = hovered ? text : Ed::textMuted().resolve(this);
    // Multiplied rather than set, so transparency already in the muted ink is kept.
    if (!hovered)
        pencil.setAlphaF(pencil.alphaF() * 0.7);
    EditorIcons::rename(14).paint(painter, QRectF(7 + textWidth + 6, (height() - 14) / 2.0, 14, 14), pencil);
}

void TitleNameLabel::enterEvent(QEnterEvent*)
{
    hovered = true;
    update();
}

void TitleNameLabel::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void TitleNameLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        owner.handlePress(event->position().toPoint(), 1);
}

// Qt sends a normal press before the double click, so the owner gets a count of 1 first and then
// 2.
void TitleNameLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        owner.handlePress(event->position().toPoint(), 2);
}
