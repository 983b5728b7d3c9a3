/*
 * Draws the two kinds of button the strip is made of: thumbnail tiles and pager buttons. Both run
 * a stored handler on a click, keep a hover flag that the enter and leave events set, and pick
 * their colours anew at each paint from the current scheme. A tile asks the shared thumbnail cache
 * for its picture while painting, and a pager button computes the places of its icon, title and
 * key from its current width, so neither holds drawing state that could go stale.
 */
#include "KivShell/MenuRows/MenuRows.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailCache.h"
#include "KivShell/Support/ShellSupport.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QPainterPath roundedShape(const QRectF& rect, double radius)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    return shape;
}

} // namespace

// ---- ThumbTile --------------------------------------------------------------------------------

ThumbTile::ThumbTile(HistoryEntry entry, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , tileEntry(std::move(entry))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(helpText(tileEntry));
    // The help text doubles as the accessible name, since the tile sets no button text.
    setAccessibleName(toolTip());
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize ThumbTile::sizeHint() const
{
    return { 0, tileHeight };
}

// Joins app name, window title and date in that order. Missing or empty parts are left out before
// joining, so no separator stands alone: without a window title the result is app name, dot, date.
QString ThumbTile::helpText(const HistoryEntry& entry)
{
    QStringList parts;
    if (entry.appName && !entry.appName->isEmpty())
        parts.append(*entry.appName);
    if (entry.windowTitle && !entry.windowTitle->isEmpty())
        parts.append(*entry.windowTitle);
    const QString date = relativeDateText(entry.date);
    if (!date.isEmpty())
        parts.append(date);
    return parts.join(QStringLiteral(" · "));
}

// Gives a null image when the entry has no thumbnail path; the paint code then leaves just the
// plain base fill.
QImage ThumbTile::thumbnail() const
{
    if (!tileEntry.thumbnailURL || tileEntry.thumbnailURL->isEmpty())
        return {};
    return ThumbnailCache::shared().image(*tileEntry.thumbnailURL);
}

void ThumbTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Appearance::isDark(this);
    const QRectF bounds(rect());
    const QPainterPath shape = roundedShape(bounds, 6);

    // The clip holds for the base and the picture only. It is undone before the outline is drawn,
    // so the outline's edge is not cut by it.
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, dark ? Theme::navy() : QColor(Qt::white));
    const QImage image = thumbnail();
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        // Fill the tile keeping the aspect ratio; what sticks out is cut off.
        const double scale = std::max(bounds.width() / image.width(), bounds.height() / image.height());
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        const QRectF target(bounds.center().x() - drawn.width() / 2, bounds.center().y() - drawn.height() / 2,
            drawn.width(), drawn.height());
        painter.drawImage(target, image);
    }
    painter.restore();

    // Insetting by half the line width keeps the stroke wholly inside the widget. The radius drops
    // with it, to 5.5 for the normal line and 5 for the hover line, so the outer edge keeps the
    // fill's radius of 6.
    const double lineWidth = hover ? 2 : 1;
    const QColor outline = hover ? Theme::accent() : (dark ? Theme::steel() : Theme::cloud());
    const double inset = lineWidth / 2;
    painter.strokePath(
        roundedShape(bounds.adjusted(inset, inset, -inset, -inset), 6 - inset), QPen(outline, lineWidth));
}

void ThumbTile::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hover = true;
    update();
}

void ThumbTile::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hover = false;
    update();
}

// ---- PagerButton ------------------------------------------------------------------------------

PagerButton::PagerButton(const QString& title, const QString& key, QList<SVGPiece> icon, bool leading,
    bool enabled, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , buttonTitle(title)
    , keyText(key)
    , iconPieces(std::move(icon))
    , iconLeading(leading)
{
    // The button text is set along with the accessible name, but painting and measuring read
    // buttonTitle; changing the text alone later would not alter what is drawn.
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(enabled);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize PagerButton::sizeHint() const
{
    return { 0, 28 };
}

QColor PagerButton::primaryColor() const
{
    const bool dark = Appearance::isDark(this);
    if (!isEnabled())
        return dark ? Theme::slate() : Theme::fog();
    return dark ? Theme::snow() : Theme::ink();
}

// Differs from the primary colour only while the button is enabled. Disabled, both give the same
// shade, so icon, title and key fade together.
QColor PagerButton::secondaryColor() const
{
    const bool dark = Appearance::isDark(this);
    if (!isEnabled())
        return dark ? Theme::slate() : Theme::fog();
    return dark ? Theme::fog() : Theme::slate();
}

void PagerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF bounds(rect());
    // The enabled check matters because the hover flag can outlast it: a click that reaches the
    // last page disables the button while the pointer is still on it.
    if (hover && isEnabled())
        painter.fillPath(roundedShape(bounds, 7), dark ? Theme::steel() : Theme::mist());

    const Layout parts = layout();
    const double height = bounds.height();
    const QColor primary = primaryColor();
    const SVGIcon icon(iconPieces, 24, iconSide, 1.8);
    icon.paint(painter, QRectF(parts.icon, (height - iconSide) / 2, iconSide, iconSide), primary);

    if (parts.showKey) {
        // This font and the title font below must match those measured in layout(), or the texts
        // would no longer fit the places computed for them.
        const QFont keyFont = Theme::mono(11, Theme::Weight::medium);
        const QFontMetricsF keyMetrics(keyFont);
        painter.setFont(keyFont);
        painter.setPen(secondaryColor());
        painter.drawText(QRectF(parts.key, (height - keyMetrics.height()) / 2,
                             keyMetrics.horizontalAdvance(keyText), keyMetrics.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, keyText);
    }

    const QFont titleFont = Theme::ui(12, Theme::Weight::medium);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(primary);
    painter.drawText(
        QRectF(parts.title, (height - titleMetrics.height()) / 2, parts.titleWidth, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        titleMetrics.elidedText(buttonTitle, Qt::ElideRight, parts.titleWidth));
}

// Shares out the width left after 8 of padding on each side, the icon and one gap. Suppose that
// room is 100 and the spacing 6: a title of 60 with a key of 30 needs 96, so the key is shown and
// the title gets 64. A title of 70 would need 106, so the key is dropped and the title gets all
// 100.
PagerButton::Layout PagerButton::layout() const
{
    const QRectF content = QRectF(rect()).adjusted(8, 0, -8, 0);
    const double titleNeeded
        = QFontMetricsF(Theme::ui(12, Theme::Weight::medium)).horizontalAdvance(buttonTitle);
    const double keyWidth = QFontMetricsF(Theme::mono(11, Theme::Weight::medium)).horizontalAdvance(keyText);
    const double room = content.width() - iconSide - spacing;
    Layout parts;
    // The key is only a label: it gives way before the title is cut.
    parts.showKey = !keyText.isEmpty() && titleNeeded + spacing + keyWidth <= room;
    // Never below zero, even on a button too narrow for its icon; the title is then elided to this
    // width when painted.
    parts.titleWidth = std::max(0.0, room - (parts.showKey ? keyWidth + spacing : 0.0));
    parts.titleFits = titleNeeded <= parts.titleWidth;
    // The icon sits at the outer edge on either side. With a leading icon the order is icon,
    // title, key, the key flush right; otherwise title, key, icon. The key position is filled in
    // even when showKey is false and means nothing then.
    if (iconLeading) {
        parts.icon = content.left();
        parts.title = parts.icon + iconSide + spacing;
        parts.key = content.right() - keyWidth;
    } else {
        parts.icon = content.right() - iconSide;
        parts.key = parts.icon - spacing - keyWidth;
        parts.title = content.left();
    }
    return parts;
}

void PagerButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hover = true;
    update();
}

void PagerButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hover = false;
    update();
}

void PagerButton::changeEvent(QEvent* event)
{
    // Both text colours and the hover fill depend on the enabled state, so a change of it needs a
    // repaint.
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
