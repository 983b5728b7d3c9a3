/*
 * Draws a menu row as an icon column, a title with an optional subtitle of up to two lines, and an
 * optional shortcut at the right. heightForWidth() and paintEvent() both take the text's width
 * from textWidth(), so the subtitle wraps the same way when measured and when drawn. A change to a
 * margin or gap has to be made in the measuring and painting methods alike.
 */
#include "KivEditor/EditorChrome/MenuRow.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace MenuRowLocal {

// Measuring and painting share these fonts; a different font in one of them would clip or misplace
// text.
QFont titleFont()
{
    return Theme::ui(13, Theme::Weight::medium);
}
QFont subtitleFont()
{
    return Theme::ui(12, Theme::Weight::regular);
}
QFont shortcutFont()
{
    return Theme::mono(12, Theme::Weight::medium);
}

} // namespace MenuRowLocal

MenuRow::MenuRow(SVGIcon rowIcon, const QString& title, std::optional<QString> subtitle,
    std::optional<QString> shortcut, QWidget* parent)
    : QAbstractButton(parent)
    , icon(std::move(rowIcon))
    , titleText(title)
    , subtitleText(std::move(subtitle))
    , shortcutText(std::move(shortcut))
{
    // Keeps a click on the row from taking the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Takes off the two 10 px sides, the 22 px icon column and the 10 px gap: a 268-wide row leaves
// 216, or 164 beside a shortcut 40 wide. The floor of 20 keeps the width positive in a very narrow
// row.
double MenuRow::textWidth(int width) const
{
    double room = width - 20 - 22 - 10;
    if (shortcutText)
        room -= 12 + QFontMetricsF(MenuRowLocal::shortcutFont()).horizontalAdvance(*shortcutText);
    return std::max(room, 20.0);
}

int MenuRow::heightForWidth(int width) const
{
    using namespace MenuRowLocal;
    double text = QFontMetricsF(titleFont()).height();
    // The 1 is the gap under the title that paintEvent() also leaves.
    if (subtitleText && !subtitleText->isEmpty())
        text += 1 + KitText(*subtitleText, subtitleFont(), textWidth(width), 2).size().height();
    return int(std::ceil(std::max(text, 16.0))) + 2 * verticalPadding();
}

QSize MenuRow::sizeHint() const
{
    // Wide enough for the title and the shortcut on one line (a subtitle wraps).
    double width = 10 + 22 + 10 + QFontMetricsF(MenuRowLocal::titleFont()).horizontalAdvance(titleText) + 10;
    if (shortcutText)
        width += 12 + QFontMetricsF(MenuRowLocal::shortcutFont()).horizontalAdvance(*shortcutText);
    // A title up to 216 wide fits the 268 minimum without a shortcut; one of 250 gives 52 + 250 =
    // 302.
    const int side = std::max(268, int(std::ceil(width)));
    return { side, heightForWidth(side) };
}

void MenuRow::paintEvent(QPaintEvent*)
{
    using namespace MenuRowLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, Ed::line().resolve(this));
    }
    const QColor text = Ed::text().resolve(this);
    const QColor muted = Ed::textMuted().resolve(this);
    // Centres the icon in its column, so an 18 px icon starts at 10 + 2 = 12 and titles line up
    // whatever the icon's size.
    const double iconSide = icon.size;
    icon.paint(
        painter, QRectF(10 + (22 - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide), text);
    const double x = 10 + 22 + 10;
    const double room = textWidth(width());
    const QFontMetricsF titleMetrics(titleFont());
    std::optional<KitText> subtitle;
    double block = titleMetrics.height();
    if (subtitleText && !subtitleText->isEmpty()) {
        subtitle = KitText(*subtitleText, subtitleFont(), room, 2);
        block += 1 + subtitle->size().height();
    }
    // Title and subtitle are centred as one block, so the title moves up when there is a subtitle.
    double y = (height() - block) / 2;
    painter.setFont(titleFont());
    painter.setPen(text);
    painter.drawText(QRectF(x, y, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(titleText, Qt::ElideRight, room));
    if (subtitle)
        subtitle->draw(painter, QPointF(x, y + titleMetrics.height() + 1), muted);
    if (shortcutText) {
        painter.setFont(shortcutFont());
        painter.setPen(muted);
        painter.drawText(rect().adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, *shortcutText);
    }
}

void MenuRow::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
