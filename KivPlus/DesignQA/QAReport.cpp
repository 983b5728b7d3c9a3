/*
 * Turns a finished comparison into a report of two files: a PNG of the shot with its regions
 * marked and listed, and a Markdown text that links to it. save() drives the rest: it draws the
 * picture, encodes and writes it, and only then composes the text, because the link needs the name
 * the PNG really got. Region rects arrive in shot pixels, which are also the picture's pixels, so
 * they are drawn as they are; numbers printed for the reader are divided by the scale into points.
 */
#include "KivPlus/DesignQA/QAReport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "Platform/ImageMemory.h"
#include "Platform/Log.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace QAReportLocal {

// Fonts sized in pixels of the report image.
QFont sized(QFont font, double pixels, const QPaintDevice& device)
{
    // Falls back to 96 when the device reports no resolution, which also avoids a division by
    // zero.
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    // Point size for the wanted pixel height on this device: 22 pixels at 96 dpi are 16.5 points.
    // QFont accepts only sizes above zero, hence the floor.
    font.setPointSizeF(std::max(0.1, pixels * 72.0 / dpi));
    return font;
}

// Cuts toward zero, so an offset of -5 pixels at scale 2 reads -2.
int points(double pixels, double scale)
{
    return static_cast<int>(pixels / scale);
}

QString regionLine(const QAEngine::Region& region, double scale)
{
    return QString::number(region.id) + QStringLiteral(".  x ")
        + QString::number(points(region.rect.x(), scale)) + QStringLiteral(" y ")
        + QString::number(points(region.rect.y(), scale)) + QStringLiteral(" · ")
        + QString::number(points(region.rect.width(), scale)) + QStringLiteral("×")
        + QString::number(points(region.rect.height(), scale)) + QStringLiteral(" · ") + region.caption();
}

} // namespace QAReportLocal

QImage QAReport::image(
    const QImage& shot, const std::vector<QAEngine::Region>& regions, const QString& title, double scale)
{
    using namespace QAReportLocal;
    // Multiplies every drawn size, so badges and text keep their size in points: a 20-point badge
    // is 40 pixels wide at scale 2.
    const double k = std::max(1.0, scale);
    const int W = shot.width();
    const int H = shot.height();
    const int n = static_cast<int>(regions.size());
    // Footer height: 44 for the heading and margins plus 20 for each region, with room for one row
    // even when there are none. Three regions at k = 2 give 208 pixels.
    const int FH = static_cast<int>(std::max(n, 1) * 20 * k + 44 * k);
    // Kept image memory: first writes to fresh pages cost more than the drawing.
    QImage report = ImageMemory::image(std::max(W, 1), H + FH, QImage::Format_RGB32);
    // A second try with ordinary memory; if that fails too, the caller gets a null image.
    if (report.isNull())
        report = QImage(std::max(W, 1), H + FH, QImage::Format_RGB32);
    if (report.isNull())
        return report;
    const QColorSpace space = shot.colorSpace();
    // Drawing the shot does not convert its colours, so the report has to carry the same colour
    // space to look the same.
    report.setColorSpace(space.isValid() ? space : QColorSpace(QColorSpace::SRgb));
    QPainter painter(&report);
    // White shows only under a shot with transparent parts; the footer is filled below.
    if (shot.hasAlphaChannel() || W == 0)
        painter.fillRect(QRect(0, 0, report.width(), H), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(QPointF(0, 0), shot);
    const QColor mark = Theme::nsMarkRed();
    const QFont badgeFont = sized(Theme::nsUIFont(11, Theme::Weight::bold), 11 * k, report);
    const QFont monoFont = sized(Theme::nsMonoFont(11, Theme::Weight::medium), 11 * k, report);
    for (const QAEngine::Region& region : regions) {
        const QRectF rect = region.rect;
        QColor fill = mark;
        fill.setAlphaF(0.12f);
        painter.fillRect(rect, fill);
        painter.setPen(QPen(mark, 2 * k));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        // Centred on the region's top-left corner, but held inside the picture: at k = 1 a corner
        // at (100, 50) puts the badge at (90, 40), and one at (4, 4) puts it at (0, 0).
        const QRectF badge(
            std::max(0.0, rect.left() - 10 * k), std::max(0.0, rect.top() - 10 * k), 20 * k, 20 * k);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(badge);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(region.id));
        const QString caption = region.caption();
        // Measured against the report itself, so the metrics use the same resolution as the
        // drawing and the label fits its text.
        const QSizeF text = QFontMetricsF(monoFont, &report).size(Qt::TextSingleLine, caption);
        // The extra 14 and 6 are padding, 7 on each side and 3 above and below, which is the inset
        // used when the caption is drawn.
        const QRectF label(
            rect.right() + 6 * k, std::max(0.0, rect.top()), text.width() + 14 * k, text.height() + 6 * k);
        QPainterPath labelPath;
        labelPath.addRoundedRect(label, 5 * k, 5 * k);
        painter.fillPath(labelPath, Theme::nsSun());
        painter.setFont(monoFont);
        painter.setPen(Theme::nsInk());
        painter.drawText(
            QRectF(label.topLeft() + QPointF(7 * k, 3 * k), text), Qt::AlignLeft | Qt::AlignTop, caption);
    }
    painter.fillRect(QRectF(0, H, W, FH), Theme::nsMist());
    // A thin line one point high along the footer's top edge, painted over its fill.
    painter.fillRect(QRectF(0, H, W, k), Theme::nsCloud());
    const QString summary = n > 0
        ? Lang::pick(QStringLiteral("%1 regions differ").arg(n), QStringLiteral("%1 vùng lệch").arg(n))
        : Lang::pick(QStringLiteral("no differences"), QStringLiteral("không có vùng lệch"));
    painter.setPen(Theme::nsInk());
    painter.setFont(sized(Theme::nsUIFont(13, Theme::Weight::semibold), 13 * k, report));
    // drawText() at a point takes the baseline, so the ascent is added to place the top of the
    // text 12 points below the footer's edge.
    painter.drawText(QPointF(14 * k, H + 12 * k + QFontMetricsF(painter.font(), &report).ascent()),
        title + QStringLiteral(" · ") + summary);
    painter.setFont(monoFont);
    const double ascent = QFontMetricsF(monoFont, &report).ascent();
    // Rows start 38 points down and are 20 apart, so 6 of the footer's 44 remain under the last
    // one. This spacing and `FH` must change together.
    for (int i = 0; i < n; ++i)
        painter.drawText(QPointF(14 * k, H + 38 * k + i * 20 * k + ascent), regionLine(regions[i], k));
    painter.end();
    return report;
}

// The offset comes in shot pixels and is printed in points like the region columns; the threshold
// is printed as given, in percent. `scale` divides directly here, so it must not be zero.
QString QAReport::markdown(const QString& title, const std::vector<QAEngine::Region>& regions, int dx, int dy,
    int threshold, double scale)
{
    using QAReportLocal::points;
    const QString X = QString::number(points(dx, scale));
    const QString Y = QString::number(points(dy, scale));
    const QString T = QString::number(threshold);
    const QString N = QString::number(regions.size());
    QString text = QStringLiteral("# Design QA · ") + title + QStringLiteral("\n\n");
    text += Lang::pick(QStringLiteral("- Design offset: Δx ") + X + QStringLiteral(" · Δy ") + Y
            + QStringLiteral(" px\n- Threshold: ") + T + QStringLiteral(" %\n- Regions: ") + N
            + QStringLiteral("\n\n"),
        QStringLiteral("- Lệch tổng thể: Δx ") + X + QStringLiteral(" · Δy ") + Y
            + QStringLiteral(" px\n- Ngưỡng: ") + T + QStringLiteral(" %\n- Số vùng lệch: ") + N
            + QStringLiteral("\n\n"));
    // Five columns; the separator line and each row below must keep the same number, or the table
    // breaks.
    text += QStringLiteral("| # | x | y | w×h | ")
        + Lang::pick(QStringLiteral("Finding"), QStringLiteral("Kết quả"))
        + QStringLiteral(" |\n|---|---|---|---|---|\n");
    for (const QAEngine::Region& region : regions) {
        text += QStringLiteral("| ") + QString::number(region.id) + QStringLiteral(" | ")
            + QString::number(points(region.rect.x(), scale)) + QStringLiteral(" | ")
            + QString::number(points(region.rect.y(), scale)) + QStringLiteral(" | ")
            + QString::number(points(region.rect.width(), scale)) + QStringLiteral("×")
            + QString::number(points(region.rect.height(), scale)) + QStringLiteral(" | ") + region.caption()
            + QStringLiteral(" |\n");
    }
    return text;
}

QString QAReport::baseName(const QString& title)
{
    return PlusFiles::baseName(title + QStringLiteral(" QA"));
}

QString QAReport::imageLink(const QString& pngName)
{
    // A space or a non-ASCII letter would break the link or be read differently, so "a b.png"
    // becomes "a%20b.png". The listed characters stay as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(pngName, "!$&'()*+,;=:@/");
    return QStringLiteral("\n![](") + (encoded.isEmpty() ? pngName : QString::fromLatin1(encoded))
        + QStringLiteral(")\n");
}

// A failure up to the PNG returns at once and no text is written; if only the text fails, the
// result still holds the PNG's path.
QAReport::Saved QAReport::save(const QString& folder, const QImage& shot,
    const std::vector<QAEngine::Region>& regions, const QString& title, double scale, int dx, int dy,
    int threshold)
{
    Saved saved;
    const QImage report = image(shot, regions, title, scale);
    if (report.isNull())
        return saved;
    // Scale 2 gives 144, with the same floor of 1 that image() uses for its drawing.
    const std::optional<QByteArray> png = ImageCodec::pngData(report, 72 * std::max(1.0, scale));
    if (!png)
        return saved;
    const QString base = baseName(title);
    // From here on this local hides the member function of the same name, so image() has to be
    // called above.
    const PlusFiles::Written image = PlusFiles::writeNew(folder, base + QStringLiteral(".png"), *png);
    if (!image.path) {
        qCWarning(lcPlus) << "A design QA report image was not written:" << image.error;
        return saved;
    }
    saved.png = image.path;
    // Named after the PNG as it was written, so the pair stays together when a name was taken.
    const QString pngName = QFileInfo(*image.path).fileName();
    const QString text = markdown(title, regions, dx, dy, threshold, scale) + imageLink(pngName);
    // completeBaseName() drops just the last suffix, so a title with dots survives: "a.b.png"
    // leads to "a.b.md".
    const PlusFiles::Written md = PlusFiles::writeNew(
        folder, QFileInfo(*image.path).completeBaseName() + QStringLiteral(".md"), text.toUtf8());
    if (!md.path)
        qCWarning(lcPlus) << "A design QA report text was not written:" << md.error;
    saved.markdown = md.path;
    return saved;
}
