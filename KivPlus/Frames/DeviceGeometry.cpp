/*
 * Computes the proportions of a device around a screen of a given size and paints it with
 * QPainter. The constructor turns the screen size into body, glass and corner measures, all scaled
 * from the screen so that a device looks alike at any resolution. draw then moves the painter into
 * the device's own coordinates and hands over to one of three painters, which read those measures
 * and layer their shapes from back to front. They rely on the antialiasing and the empty pen that
 * draw sets, and they put the empty pen back after stroking.
 */
#include "KivPlus/Frames/DeviceGeometry.h"

#include "KivEditor/ShadowLayer.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace DeviceGeometryLocal {

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The frames' shadow: black at 0.32, 1.2 u down, blurred 5 u, in output pixels.
ShadowStyle shadowOf(double unit)
{
    return { 1.2 * unit, 5 * unit, 0.32 };
}

} // namespace DeviceGeometryLocal

DeviceGeometry::DeviceGeometry(DeviceKind kind, QSizeF screenSize)
    : kind(kind)
    , screen(screenSize)
{
    const double w = screen.width();
    const double h = screen.height();
    const double m = std::min(w, h);
    const auto phoneLike = [&](double bezel, double radius) {
        body = QSizeF(w + 2 * bezel, h + 2 * bezel);
        glass = QRectF(bezel, bezel, w, h);
        glassRadius = radius;
        // Adding the bezel to the glass radius keeps the inner and outer corners concentric, so
        // the border is equally wide around the bend.
        bodyRadius = radius + bezel;
    };
    switch (kind) {
    case DeviceKind::phone61:
    case DeviceKind::phone67:
        phoneLike(0.044 * m, 0.14 * m);
        break;
    case DeviceKind::android:
        phoneLike(0.034 * m, 0.085 * m);
        break;
    case DeviceKind::tablet:
        phoneLike(0.045 * m, 0.03 * m);
        break;
    // The lid is the screen plus a bezel b on each side; the deck sticks out 0.075 w further left
    // and right. For a 1000 × 650 screen b is 16, the body 1182 × 728, the glass starts at (91,
    // 16) and the lid is 696 high, which leaves 32 for the deck.
    case DeviceKind::laptop: {
        const double b = 0.016 * w;
        body = QSizeF(w + 2 * b + 0.15 * w, h + b + 0.062 * w);
        glass = QRectF(0.075 * w + b, b, w, h);
        glassRadius = 0.008 * w;
        bodyRadius = 0.022 * w;
        lidHeight = h + b + 0.03 * w;
        break;
    }
    case DeviceKind::browser:
        // The minimums keep the bar and corners usable on narrow pages: a width of 1000 gives a
        // bar of 45 and a radius of 12, a width of 400 gives 28 and 8. The page fills the full
        // width, and glassRadius stays 0.
        chrome = std::max(28.0, 0.045 * w);
        body = QSizeF(w, h + chrome);
        glass = QRectF(0, chrome, w, h);
        bodyRadius = std::max(8.0, 0.012 * w);
        break;
    }
}

// QUrl's host leaves out scheme, port, path and query. Text without a scheme parses with an empty
// host and is therefore returned whole.
QString DeviceGeometry::addressText(const QString& url)
{
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : url;
}

void DeviceGeometry::draw(QPainter& painter, const QImage& image, const std::optional<QString>& url, double x,
    double y, double scale) const
{
    painter.save();
    // Translating before scaling leaves x and y unscaled: with x = 100 and scale = 0.5, a device
    // coordinate of 40 lands at 120.
    painter.translate(x, y);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case DeviceKind::laptop:
        drawLaptop(painter, image, scale);
        break;
    case DeviceKind::browser:
        drawBrowser(painter, image, url, scale);
        break;
    default:
        drawPhoneLike(painter, image, scale);
        break;
    }
    painter.restore();
}

// Must run before the body is filled: each button reaches 0.6 t outside the edge, and the body
// then covers the remaining 0.4 t. With m = 1000, t is 12 and 7.2 stays visible, so the drawing
// extends that far beyond the body rectangle.
void DeviceGeometry::drawSideButtons(QPainter& painter, const QRectF& bodyRect, double m) const
{
    const double t = 0.012 * m;
    const double H = bodyRect.height();
    const QRectF buttons[] = {
        { -0.6 * t, 0.17 * H, t, 0.045 * H },
        { -0.6 * t, 0.25 * H, t, 0.075 * H },
        { -0.6 * t, 0.34 * H, t, 0.075 * H },
        { bodyRect.width() - 0.4 * t, 0.27 * H, t, 0.11 * H },
    };
    for (const QRectF& button : buttons)
        painter.fillPath(DeviceGeometryLocal::rounded(button, 0.5 * t), Theme::nsSteel());
}

void DeviceGeometry::drawScreen(QPainter& painter, const QImage& image) const
{
    painter.save();
    painter.setClipPath(DeviceGeometryLocal::rounded(glass, glassRadius), Qt::IntersectClip);
    // Black goes under the image, so transparent pixels show a dark screen instead of the body
    // colour.
    painter.fillRect(glass, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole image is stretched to the glass, so its proportions hold only when they match
    // those of the screen size given to the constructor.
    painter.drawImage(glass, image);
    painter.restore();
}

void DeviceGeometry::drawPhoneLike(QPainter& painter, const QImage& image, double) const
{
    using DeviceGeometryLocal::rounded;
    const double w = screen.width();
    const double m = std::min(w, screen.height());
    const QRectF bodyRect(QPointF(0, 0), body);
    if (kind != DeviceKind::tablet)
        drawSideButtons(painter, bodyRect, m);
    // The shadow of these kinds lies more than a screen's width below and is blurred over five
    // times that, so it shows as nothing: it is left out.
    painter.fillPath(rounded(bodyRect, bodyRadius), Theme::nsInk());
    // The outline is inset by its own width and its radius shrinks by the same amount, which keeps
    // it parallel to the body edge. With m = 1000 the 6-wide stroke covers 3 to 9 units inside the
    // edge, clear of the glass.
    const double rim = 0.006 * m;
    painter.setPen(QPen(Theme::nsSteel(), rim));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(bodyRect.adjusted(rim, rim, -rim, -rim), bodyRadius - rim));
    painter.setPen(Qt::NoPen);
    drawScreen(painter, image);
    // The camera shapes come after the screen because on phones they cover part of the screenshot.
    // For w = 1000 the phone61 and phone67 cutout is 320 × 94, starting 28 below the top of the
    // glass.
    switch (kind) {
    case DeviceKind::phone61:
    case DeviceKind::phone67: {
        const QSizeF island(0.32 * w, 0.094 * w);
        const QRectF rect(glass.center().x() - island.width() / 2, glass.top() + 0.028 * w, island.width(),
            island.height());
        painter.fillPath(rounded(rect, island.height() / 2), Qt::black);
        break;
    }
    case DeviceKind::android: {
        const double d = 0.036 * w;
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(glass.center().x() - d / 2, glass.top() + 0.03 * w, d, d));
        break;
    }
    case DeviceKind::tablet: {
        // The tablet's dot is centred in the top bezel and leaves the screenshot uncovered: for m
        // = 1000, 12 across and 16.5 from the body edge.
        const double d = 0.012 * m;
        painter.setBrush(Theme::nsSteel());
        painter.drawEllipse(QRectF(body.width() / 2 - d / 2, (glass.top() - d) / 2, d, d));
        break;
    }
    default:
        break;
    }
}

void DeviceGeometry::drawLaptop(QPainter& painter, const QImage& image, double) const
{
    using DeviceGeometryLocal::rounded;
    const double w = screen.width();
    const double d = body.height() - lidHeight;
    const ShadowStyle shadow = DeviceGeometryLocal::shadowOf(w / 100);
    const QRectF lid(glass.left() - 0.016 * w, 0, 1.032 * w, lidHeight);
    QPainterPath lidPath = rounded(lid, bodyRadius);
    // The added rectangle squares off the lid's bottom corners where it meets the deck. Winding
    // fill merges the overlap, which the default odd-even rule would cut out as a hole.
    lidPath.addRect(QRectF(lid.left(), lidHeight - bodyRadius, lid.width(), bodyRadius));
    lidPath.setFillRule(Qt::WindingFill);
    const QRectF bounds(QPointF(0, 0), body);
    ShadowLayer::draw(painter, bounds, shadow, [&](QPainter& p) { p.fillPath(lidPath, Theme::nsInk()); });
    drawScreen(painter, image);
    {
        painter.save();
        // The notch is centred on the glass's top edge and is slightly taller than the bezel
        // allows. For w = 1000 it would run from y = -3 to 35; the clip cuts it at the lid's top,
        // and 19 units hang into the screen.
        painter.setClipRect(QRectF(0, 0, body.width(), glass.top() + 0.019 * w), Qt::IntersectClip);
        const QRectF notch(glass.center().x() - 0.055 * w, glass.top() - 0.019 * w, 0.11 * w, 0.038 * w);
        painter.fillPath(rounded(notch, 0.0095 * w), Theme::nsInk());
        painter.restore();
    }
    // The deck is a trapezoid: full body width at the hinge, 0.9 d narrower on each side at the
    // bottom.
    QPainterPath deck;
    deck.moveTo(0, lidHeight);
    deck.lineTo(body.width(), lidHeight);
    deck.lineTo(body.width() - 0.9 * d, lidHeight + d);
    deck.lineTo(0.9 * d, lidHeight + d);
    deck.closeSubpath();
    ShadowLayer::draw(painter, bounds, shadow, [&](QPainter& p) { p.fillPath(deck, Theme::nsSteel()); });
    painter.fillRect(QRectF(0, lidHeight, body.width(), std::max(0.18 * d, 1.0)), Theme::nsDusk());
    const double grooveWidth = 0.13 * body.width();
    painter.fillPath(
        rounded(QRectF((body.width() - grooveWidth) / 2, lidHeight, grooveWidth, 0.38 * d), 0.19 * d),
        Theme::nsNavy());
}

void DeviceGeometry::drawBrowser(
    QPainter& painter, const QImage& image, const std::optional<QString>& url, double) const
{
    using DeviceGeometryLocal::rounded;
    const double c = chrome;
    const QRectF window(QPointF(0, 0), body);
    const QPainterPath windowPath = rounded(window, bodyRadius);
    ShadowLayer::draw(painter, window, DeviceGeometryLocal::shadowOf(screen.width() / 120),
        [&](QPainter& p) { p.fillPath(windowPath, Theme::nsMist()); });
    painter.save();
    // Clipping to the window path rounds the page's bottom corners, since the image itself is a
    // plain rectangle.
    painter.setClipPath(windowPath, Qt::IntersectClip);
    painter.drawImage(glass, image);
    painter.restore();
    painter.fillRect(QRectF(0, c - 1, body.width(), 1), Theme::nsCloud());
    const double e = 0.34 * c;
    const QColor lights[] = { Theme::nsRed(), Theme::nsSun(), Theme::nsGreen() };
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QRectF(0.45 * c + i * 1.65 * e, (c - e) / 2, e, e));
    }
    // The address bar takes the larger of two widths, capped at half the window. For a width of
    // 1000 with c = 45 that is max(300, 630), cut to 500.
    const double a = std::min(std::max(0.3 * body.width(), 14 * c), 0.5 * body.width());
    const double v = 0.6 * c;
    const QRectF bar((body.width() - a) / 2, (c - v) / 2, a, v);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Theme::nsCloud(), 1));
    painter.drawPath(rounded(bar, 0.3 * v));
    painter.setPen(Qt::NoPen);
    // Without an address the bar stays empty; the pen is already cleared at this point.
    if (!url || url->isEmpty())
        return;
    const QString text = addressText(*url);
    const QFont font = WatermarkRenderer::pixelFont(0.5 * c, Theme::Weight::medium, *painter.device());
    const QSizeF size = WatermarkRenderer::textSize(text, font, *painter.device());
    painter.setFont(font);
    painter.setPen(Theme::nsInk());
    // A host that fits is centred; a longer one starts at the bar's inner edge and wraps below it.
    const QRectF box(bar.center().x() - std::min(a - v, size.width()) / 2,
        bar.center().y() - size.height() / 2, a - v, 10000);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.setPen(Qt::NoPen);
}
