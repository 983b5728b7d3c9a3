/*
 * Paints the small widgets of the Home window: symbols, text links, shot tiles and text rows. They
 * keep the data given at construction and draw from it in paintEvent, where colours are fetched
 * anew, so a repaint is enough to pick up changed ones. On the link, tile and row, the enter and
 * leave events set a hover flag and ask for that repaint. Clicks are left to whoever connects to
 * the button signals. A tile may be painted before its thumbnail is ready and repaints when the
 * loader reports its path.
 */
#include "HomeParts.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailLoader.h"
#include "KivShell/Support/ShellSupport.h"

#include <QPainter>

#include <QPainterPath>
#include <cmath>

HomeGlyph::HomeGlyph(Kind kind, double size, std::function<QColor()> glyphColor, QWidget* parent)
    : QWidget(parent)
    , glyph(kind)
    , side(size)
    , color(std::move(glyphColor))
{
    // The side must be set before this, since sizeHint computes the box from it.
    setFixedSize(sizeHint());
    // Clicks and hovering pass through to the widget beneath, so a symbol does not block the
    // control it decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HomeGlyph::setKind(Kind kind)
{
    glyph = kind;
    update();
}

QSize HomeGlyph::sizeHint() const
{
    return { qRound(side), qRound(side) };
}

void HomeGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes below are laid out on a 24 by 24 grid. The scale applies to pen widths too: at a
    // side of 12 it is 0.5, and the 2.0 pen draws 1 unit wide.
    const double s = side / 24.0;
    p.scale(s, s);
    const QColor c = color();
    QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case Kind::checkFill: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ { 7.5, 12.5 }, { 10.5, 15.5 }, { 16.5, 9 } }));
        break;
    }
    case Kind::warningFill: {
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22.5, 21);
        triangle.lineTo(1.5, 21);
        triangle.closeSubpath();
        // Stroking the triangle in its own fill colour with round joins softens its corners.
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(c);
        p.drawPath(triangle);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        // A single point drawn with a round cap gives a dot as wide as the pen, here 2.2.
        p.drawPoint(QPointF(12, 17.6));
        break;
    }
    case Kind::info:
        p.setPen(pen);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.8));
        break;
    case Kind::sparkles: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Each edge is a curve with the centre as its control point, which pulls the sides inwards
        // and leaves four sharp tips at distance r. The large star reaches from 1.5 to 18.5
        // across.
        const auto star = [&p](QPointF centre, double r) {
            QPainterPath path;
            path.moveTo(centre.x(), centre.y() - r);
            path.quadTo(centre, QPointF(centre.x() + r, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() + r));
            path.quadTo(centre, QPointF(centre.x() - r, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() - r));
            p.drawPath(path);
        };
        star({ 10, 13 }, 8.5);
        star({ 18.5, 5.5 }, 4);
        star({ 19, 18.5 }, 3);
        break;
    }
    case Kind::lightbulb:
        p.setPen(pen);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc runs
        // from -40 to 220 degrees, leaving a gap of 100 degrees at the bottom for the neck.
        p.drawArc(QRectF(5, 2, 14, 14), -40 * 16, 260 * 16);
        p.drawLine(QPointF(8.6, 14.5), QPointF(9.2, 18));
        p.drawLine(QPointF(15.4, 14.5), QPointF(14.8, 18));
        p.drawLine(QPointF(9.2, 18), QPointF(14.8, 18));
        p.drawLine(QPointF(10, 21.5), QPointF(14, 21.5));
        break;
    case Kind::pencil:
        p.setPen(pen);
        // drawPolygon closes the outline by itself, and with no brush set the pencil stays hollow.
        p.drawPolygon(QPolygonF({ { 4, 20 }, { 5, 15.5 }, { 16, 4.5 }, { 19.5, 8 }, { 8.5, 19 } }));
        break;
    case Kind::magnifier:
        p.setPen(pen);
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
        break;
    }
}

HomeLinkButton::HomeLinkButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // With a fixed policy the layout gives the link exactly its sizeHint, so the area that takes
    // clicks ends with the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HomeLinkButton::sizeHint() const
{
    // This font must match the one in paintEvent, or the text would be cut or leave a gap. Widths
    // are rounded up for the same reason: 40.3 becomes 41, plus 2 spare.
    const QFontMetricsF metrics(Theme::ui(12, Theme::Weight::semibold));
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
        static_cast<int>(std::ceil(metrics.height())) };
}

void HomeLinkButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(isDown() ? 0.7 : 1.0);
    p.setFont(Theme::ui(12, Theme::Weight::semibold));
    p.setPen(hover ? Theme::accentDeep() : Theme::accent());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void HomeLinkButton::enterEvent(QEnterEvent*)
{
    hover = true;
    update();
}

void HomeLinkButton::leaveEvent(QEvent*)
{
    hover = false;
    update();
}

HomeShotTile::HomeShotTile(const HistoryEntry& entry, QWidget* parent)
    : QAbstractButton(parent)
    , shot(entry)
{
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    const QString tip = tooltipText(entry);
    if (!tip.isEmpty())
        setToolTip(tip);
    // The loader announces every finished path, so the tile compares it with its own; a tile
    // without a thumbnail matches none. Passing this as context ends the connection with the tile.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, this, [this](const QString& path) {
        if (shot.thumbnailURL == path)
            update();
    });
}

QString HomeShotTile::tooltipText(const HistoryEntry& entry)
{
    QStringList parts;
    if (entry.appName && !entry.appName->isEmpty())
        parts.append(*entry.appName);
    if (entry.windowTitle && !entry.windowTitle->isEmpty())
        parts.append(*entry.windowTitle);
    return parts.join(QStringLiteral(" · "));
}

void HomeShotTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    // The clip rounds the corners of everything drawn up to the border, the thumbnail included.
    p.setClipPath(shape);
    // This fill is what shows while there is no thumbnail or it has not loaded.
    p.fillRect(bounds, Ed::surface().resolve(this));
    if (shot.thumbnailURL) {
        const QImage image = ThumbnailLoader::shared().image(*shot.thumbnailURL);
        if (!image.isNull()) {
            // Scales until both sides are covered, then centres. A 1600 by 1000 image in a 115 by
            // 80 tile becomes 128 by 80, and the clip cuts 6.5 from the left and right.
            const QSizeF filled = QSizeF(image.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(bounds.center().x() - filled.width() / 2,
                            bounds.center().y() - filled.height() / 2, filled.width(), filled.height()),
                image);
        }
    }
    const QFont font = Theme::ui(11, Theme::Weight::medium);
    const QFontMetricsF metrics(font);
    // The whole date when it fits, else the part that matters (the time today, the day before).
    const double room = bounds.width() - 20;
    QString age;
    // Takes the first form that fits. If none does, age is left at the last one and elided below.
    // The 20 held back covers 5 outside the badge and 5 of padding on both sides: a 115 wide tile
    // leaves 95 for text.
    for (const QString& form : relativeDateForms(shot.date, QDateTime::currentDateTime())) {
        age = form;
        if (metrics.horizontalAdvance(form) <= room)
            break;
    }
    age = metrics.elidedText(age, Qt::ElideRight, room);
    const QRectF badge(5, bounds.height() - 5 - (metrics.height() + 4), metrics.horizontalAdvance(age) + 10,
        metrics.height() + 4);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 4, 4);
    p.fillPath(badgePath, QColor(0, 0, 0, 140));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, age);
    // The border is drawn unclipped, as the clip along the same curve would eat into its smooth
    // edge.
    p.setClipping(false);
    const double width = hover ? 2 : 1;
    QPainterPath border;
    // A stroke lies half on either side of its path, so the path moves in by half the width. At
    // width 2 it sits 1 inside, and the line covers 0 to 2 without leaving the widget.
    border.addRoundedRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    p.setPen(QPen(hover ? Theme::accent() : Ed::line().resolve(this), width));
    p.drawPath(border);
}

void HomeShotTile::enterEvent(QEnterEvent*)
{
    hover = true;
    update();
}

void HomeShotTile::leaveEvent(QEvent*)
{
    hover = false;
    update();
}

HomeTextRow::HomeTextRow(const RecentTextItem& item, bool isCopied, QWidget* parent)
    : QAbstractButton(parent)
    , text(item)
    , copied(isCopied)
{
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // The cap of 600 characters keeps a long grab from filling the screen with its tooltip.
    setToolTip(item.text.left(600) + QStringLiteral("\n\n")
        + Lang::pick(QStringLiteral("Click to copy again"), QStringLiteral("Nhấp để chép lại")));
}

QString HomeTextRow::kindLabel(const QString& kind)
{
    if (kind == QLatin1String("table"))
        return Lang::pick(QStringLiteral("Table"), QStringLiteral("Bảng"));
    if (kind == QLatin1String("info"))
        return Lang::pick(QStringLiteral("Info"), QStringLiteral("Thông tin"));
    if (kind == QLatin1String("translate"))
        return Lang::pick(QStringLiteral("Translate"), QStringLiteral("Dịch"));
    if (kind == QLatin1String("qr"))
        return QStringLiteral("QR");
    // Any other kind, an unknown one included, is labelled as plain text.
    return Lang::pick(QStringLiteral("Text"), QStringLiteral("Chữ"));
}

QString HomeTextRow::trailingText(const RecentTextItem& item, bool isCopied)
{
    // While the copied mark lasts it replaces both the application and the age.
    if (isCopied)
        return Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép"));
    QStringList parts;
    if (item.appName && !item.appName->isEmpty())
        parts.append(*item.appName);
    const QString age = relativeDateText(item.date);
    if (!age.isEmpty())
        parts.append(age);
    return parts.join(QStringLiteral(" · "));
}

void HomeTextRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (hover) {
        QColor fill = Ed::line().resolve(this);
        // Multiplying keeps the transparency the theme colour already has: an alpha of 0.5 becomes
        // 0.35.
        fill.setAlphaF(fill.alphaF() * 0.7f);
        QPainterPath path;
        path.addRoundedRect(bounds, 6, 6);
        p.fillPath(path, fill);
    }
    const QFont chipFont = Theme::ui(11, Theme::Weight::semibold);
    const QString chip = kindLabel(text.kind);
    // The chip is 18 high and centred, so it starts at 5 in a row of 28; the extra 10 in width
    // pads the label by 5 on both sides.
    const QRectF chipRect(
        8, (bounds.height() - 18) / 2, QFontMetricsF(chipFont).horizontalAdvance(chip) + 10, 18);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chipRect, 4, 4);
    p.fillPath(chipPath, Ed::line().resolve(this));
    p.setFont(chipFont);
    p.setPen(Ed::textMuted().resolve(this));
    p.drawText(chipRect, Qt::AlignCenter, chip);

    const QString trailing = trailingText(text, copied);
    // The copied mark uses a heavier font, so the width must be measured with the font chosen
    // here. It is measured before the title, which gets what is left.
    const QFont trailingFont = Theme::ui(11, copied ? Theme::Weight::semibold : Theme::Weight::regular);
    const double trailingWidth = QFontMetricsF(trailingFont).horizontalAdvance(trailing);
    const QRectF trailingRect(bounds.width() - 8 - trailingWidth, 0, trailingWidth, bounds.height());
    p.setFont(trailingFont);
    p.setPen(copied ? Theme::green() : Ed::textMuted().resolve(this));
    p.drawText(trailingRect, Qt::AlignRight | Qt::AlignVCenter, trailing);

    const QFont titleFont = Theme::ui(12, Theme::Weight::regular);
    // The title fills the space between chip and trailing text with 8 free on both sides. With the
    // chip ending at 48 and the trailing text starting at 300, it starts at 56, is 236 wide and
    // ends at 292.
    const QRectF titleRect(
        chipRect.right() + 8, 0, trailingRect.left() - 8 - chipRect.right() - 8, bounds.height());
    p.setFont(titleFont);
    p.setPen(Ed::text().resolve(this));
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(text.title(), Qt::ElideRight, titleRect.width()));
}

void HomeTextRow::enterEvent(QEnterEvent*)
{
    hover = true;
    update();
}

void HomeTextRow::leaveEvent(QEvent*)
{
    hover = false;
    update();
}
