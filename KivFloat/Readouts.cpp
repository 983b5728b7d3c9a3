/*
 * Formats positions, lengths and sizes as text in pixels or points, and cuts out the magnified
 * area around a pixel. The overloads without a unit argument read the setting and forward to those
 * that take it, which do the formatting and depend on their arguments alone. Scale is pixels per
 * point and is divided by, so it must not be zero.
 */
#include "KivFloat/Readouts.h"

#include "KivFloat/ColorMath.h"
#include "KivKit/Settings/AppSettings.h"

#include <QPainter>

#include <cmath>

namespace ReadoutsLocal {

bool pixelsPreferred()
{
    return AppSettings::shared().measureInPixels();
}

QString integer(double value)
{
    // The 64-bit conversion prints whole digits with no exponent.
    return QString::number(static_cast<qint64>(std::round(value)));
}

} // namespace ReadoutsLocal

QString readoutNumber(double value)
{
    const double rounded = std::round(value);
    // So 11.96 becomes "12", while 12.3 goes on to the one-decimal form.
    if (std::abs(value - rounded) < 0.05)
        return ReadoutsLocal::integer(rounded);
    return ColorMath::fixed(value, 1);
}

QString readoutCoordinate(double pixels, double scale)
{
    return readoutCoordinate(pixels, scale, ReadoutsLocal::pixelsPreferred());
}

QString readoutCoordinate(double pixels, double scale, bool pixelsPreferred)
{
    return pixelsPreferred ? ReadoutsLocal::integer(pixels) : readoutNumber(pixels / scale);
}

QString readoutLength(int pixels, double scale)
{
    return readoutLength(pixels, scale, ReadoutsLocal::pixelsPreferred());
}

QString readoutLength(int pixels, double scale, bool pixelsPreferred)
{
    const QString px = QString::number(pixels) + QStringLiteral(" px");
    // At scale 1 both units have the same number, so one is enough.
    if (scale == 1)
        return pixelsPreferred ? px : readoutNumber(pixels) + QStringLiteral(" pt");
    // 25 pixels at scale 2 give "12.5 pt".
    const QString pt = readoutNumber(pixels / scale) + QStringLiteral(" pt");
    return pixelsPreferred ? px + QStringLiteral(" · ") + pt : pt + QStringLiteral(" · ") + px;
}

QString readoutSize(int width, int height, double scale)
{
    return readoutSize(width, height, scale, ReadoutsLocal::pixelsPreferred());
}

QString readoutSize(int width, int height, double scale, bool pixelsPreferred)
{
    if (pixelsPreferred)
        return QStringLiteral("%1 × %2 px").arg(width).arg(height);
    return readoutNumber(width / scale) + QStringLiteral(" × ") + readoutNumber(height / scale) + QStringLiteral(" pt");
}

std::optional<QImage> loupeImage(const QImage& image, int x, int y)
{
    constexpr int columns = 21, rows = 13;
    const QRect source(x - 10, y - 6, columns, rows);
    // Around (0, 0) the source starts at (−10, −6), so 11 × 7 pixels remain; they are drawn at
    // (10, 6), which keeps the picked pixel in its usual cell.
    const QRect part = source.intersected(image.rect());
    if (part.isEmpty())
        return std::nullopt;
    QImage loupe(columns, rows, QImage::Format_RGB32);
    if (loupe.isNull())
        return std::nullopt;
    // A new QImage is uninitialised, and cells beyond the image's edge are not painted later.
    loupe.fill(Qt::black);
    QPainter painter(&loupe);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Pixel for pixel, whatever device pixel ratio the image carries.
    painter.drawImage(QRect(part.topLeft() - source.topLeft(), part.size()), image, part);
    painter.end();
    return loupe;
}
