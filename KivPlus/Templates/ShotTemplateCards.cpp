/*
 * Draws the bug-report, how-to and before/after cards, each on a new opaque bitmap around unscaled
 * shot pixels. Layout numbers are points multiplied by the scale, so margins and text grow with
 * the shot. Each render sizes its card from the image plus margins, fills the whole ground, and
 * then paints from back to front. A failed bitmap or painter gives no image, which the caller must
 * handle.
 */
#include "KivPlus/Templates/ShotTemplate.h"

#include "KivEditor/ShadowLayer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "Platform/LargeImage.h"
#include "Platform/MachineInfo.h"

#include <QColorSpace>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ShotTemplateCardsLocal {

// An opaque sRGB card of the size, its sides cut to whole pixels and at least 1.
std::optional<QImage> newCard(double width, double height)
{
    // Cuts 1000.7 to 1000 and lifts 0.4 to 1. The upper bound keeps the cast within int, and a
    // side that is not finite becomes 1 because it could not be cast at all.
    const auto side = [](double value) {
        return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 1.0, 1e6)) : 1;
    };
    QImage card = LargeImage::allocate(QSize(side(width), side(height)), QImage::Format_RGB32);
    if (card.isNull())
        return std::nullopt;
    card.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return card;
}

QColor grey(double white, double alpha = 1)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// Text with its top-left corner at the point, in the interface font at a pixel size.
void drawText(QPainter& painter, const QString& text, const QPointF& at, double pixels, QFont::Weight weight,
    const QColor& color)
{
    // The font is made and measured for the device being painted, so the measured size matches
    // what is drawn.
    const QFont font = WatermarkRenderer::pixelFont(pixels, weight, *painter.device());
    painter.setFont(font);
    painter.setPen(color);
    const QSizeF size = WatermarkRenderer::textSize(text, font, *painter.device());
    // drawText clips to its rectangle; the extra pixel leaves room for a last glyph that a tight
    // measure would cut.
    painter.drawText(QRectF(at, size + QSizeF(1, 1)), Qt::AlignLeft | Qt::AlignTop, text);
}

// Measures with the same font as drawText, so a right-aligned line ends where it was planned.
double textWidth(QPainter& painter, const QString& text, double pixels, QFont::Weight weight)
{
    const QFont font = WatermarkRenderer::pixelFont(pixels, weight, *painter.device());
    return WatermarkRenderer::textSize(text, font, *painter.device()).width();
}

// The date as a medium date and a short time of the interface language's locale.
QString mediumDate(const QDateTime& date)
{
    // Vietnamese gets a fixed locale whatever the system is set to; otherwise the date follows the
    // system's own locale.
    const QLocale locale = Lang::shared().current() == AppLanguage::vi
        ? QLocale(QLocale::Vietnamese, QLocale::Vietnam)
        : QLocale::system();
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Makes the medium format out of the long one: "dddd, MMMM d, yyyy" loses its weekday and
    // becomes "MMM d, yyyy". The pattern needs four d's, so the day number stays. Where the
    // weekday comes last, the trim below removes the space left behind.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,\\s]*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date.date(), format.trimmed()) + QStringLiteral(" ")
        + locale.toString(date.time(), QLocale::ShortFormat);
}

} // namespace ShotTemplateCardsLocal

// Absent parts are left out before the join, so no separator stands alone; with none present the
// line is empty.
QString ShotTemplate::metaLine(const Shot& shot)
{
    QStringList parts;
    if (shot.context.appName)
        parts << *shot.context.appName;
    if (shot.context.osVersion)
        parts << MachineInfo::systemName() + QLatin1Char(' ') + *shot.context.osVersion;
    if (shot.date.isValid())
        parts << ShotTemplateCardsLocal::mediumDate(shot.date);
    return parts.join(QStringLiteral("  ·  "));
}

std::optional<QImage> ShotTemplate::bugReportCard(const Shot& shot)
{
    using namespace ShotTemplateCardsLocal;
    const double s = shot.scale, w = shot.image.width(), h = shot.image.height();
    // The sides take 24 points each. Above the image lie the 56-point band and a 24-point gap,
    // below it 60 points for the footer. An 800 by 600 shot at scale 2 gives a card of 896 by 880.
    std::optional<QImage> card = newCard(w + 48 * s, h + 140 * s);
    if (!card)
        return std::nullopt;
    QPainter painter(&*card);
    if (!painter.isActive())
        return std::nullopt;
    // The real card width is used, as newCard may have cut a fraction off the computed one.
    const double width = card->width();
    painter.fillRect(card->rect(), Qt::white);
    painter.fillRect(QRectF(0, 0, width, 56 * s), QColor::fromRgbF(1.0f, 0.231f, 0.188f));
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawText(painter, Lang::pick(QStringLiteral("Bug report"), QStringLiteral("Báo lỗi")), { 24 * s, 14 * s },
        20 * s, Theme::Weight::bold, Qt::white);
    const QString meta = metaLine(shot);
    const double metaWidth = textWidth(painter, meta, 13 * s, Theme::Weight::medium);
    // The line ends 24 points from the right edge but never starts before 164 points, which keeps
    // the left part for the title. At scale 1, a 200-pixel line on a 648-pixel card starts at 424.
    drawText(painter, meta, { std::max(164 * s, width - 24 * s - metaWidth), 20 * s }, 13 * s,
        Theme::Weight::medium, QColor::fromRgbF(1, 1, 1, 0.9f));
    painter.drawImage(QPointF(24 * s, 80 * s), shot.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is one point wide and centred on the image's edge, so half of it lies over the
    // picture; it has to be drawn after the image.
    painter.setPen(QPen(grey(0.85), s));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(24 * s, 80 * s, w, h));
    QColor footer = Theme::nsInk();
    footer.setAlphaF(0.6f);
    drawText(painter,
        Lang::pick(QStringLiteral("Expected: …    Actual: …"), QStringLiteral("Mong đợi: …    Thực tế: …")),
        { 24 * s, h + 104 * s }, 13 * s, Theme::Weight::regular, footer);
    // Painting ends while the bitmap is still in place, because the return may move it from under
    // the painter.
    painter.end();
    return card;
}

std::optional<QImage> ShotTemplate::howToCard(const Shot& shot)
{
    using namespace ShotTemplateCardsLocal;
    const double s = shot.scale, w = shot.image.width(), h = shot.image.height();
    const double M = 48 * s;
    // One margin on every side plus 44 points for the title bar: 800 by 600 at scale 1 becomes 896
    // by 740.
    std::optional<QImage> card = newCard(w + 2 * M, h + 2 * M + 44 * s);
    if (!card)
        return std::nullopt;
    QPainter painter(&*card);
    if (!painter.isActive())
        return std::nullopt;
    const QRectF all(card->rect());
    QLinearGradient ground(all.topLeft(), all.bottomRight());
    ground.setColorAt(0, QColor::fromRgbF(0.97f, 0.95f, 0.92f));
    ground.setColorAt(1, QColor::fromRgbF(0.90f, 0.93f, 0.98f));
    painter.fillRect(all, ground);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(M, M, w, h + 44 * s);
    QPainterPath window;
    window.addRoundedRect(frame, 12 * s, 12 * s);
    // The shadow falls towards the top edge, as the card has always been drawn.
    ShadowLayer::draw(painter, frame, ShadowStyle { -8 * s, 24 * s, 0.18 },
        [&window](QPainter& p) { p.fillPath(window, Theme::nsInk()); });
    // The clip rounds the image's lower corners to the window's shape. Restoring the state removes
    // it again before the title is drawn.
    painter.save();
    painter.setClipPath(window);
    painter.drawImage(QPointF(M, M + 44 * s), shot.image);
    painter.restore();
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawText(painter, Lang::pick(QStringLiteral("How to: …"), QStringLiteral("Cách làm: …")),
        { M + 18 * s, M + 11 * s }, 17 * s, Theme::Weight::semibold, Qt::white);
    painter.end();
    return card;
}

std::optional<QImage> ShotTemplate::beforeAfterCard(const QImage& before, const QImage& after, double s)
{
    using namespace ShotTemplateCardsLocal;
    const double P = 32 * s, G = 24 * s;
    const double wB = before.width(), hB = before.height(), wA = after.width(), hA = after.height();
    // Both images stand side by side, so widths add up while the taller one sets the height. At
    // scale 1, 400 by 300 next to 500 by 200 gives 988 by 400, including 36 points for the labels.
    std::optional<QImage> card = newCard(wB + wA + 2 * P + G, std::max(hB, hA) + 2 * P + 36 * s);
    if (!card)
        return std::nullopt;
    QPainter painter(&*card);
    if (!painter.isActive())
        return std::nullopt;
    painter.fillRect(card->rect(), grey(0.96));
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawText(painter, Lang::pick(QStringLiteral("Before"), QStringLiteral("Trước")), { P, P }, 16 * s,
        Theme::Weight::bold, grey(0.45));
    drawText(painter, Lang::pick(QStringLiteral("After"), QStringLiteral("Sau")), { P + wB + G, P }, 16 * s,
        Theme::Weight::bold, Theme::nsAccent());
    // Both images start at the same top line and keep their own pixel size; below the shorter one
    // the grey ground shows.
    painter.drawImage(QPointF(P, P + 36 * s), before);
    painter.drawImage(QPointF(P + wB + G, P + 36 * s), after);
    painter.end();
    return card;
}
