// The covers of sensitive findings on a rendered document, through the real recogniser: the
// first check (a scan) and a second one in the same editor (the lines the first one kept) both
// cover every pixel of the finding's ink.
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace SensitiveCoverTestLocal {

struct Finding {
    QString text;
    // Every pixel the finding's letters ink.
    QList<QPoint> ink;
};

struct Document {
    QImage image;
    QList<Finding> findings;
};

// Long lines of proportional text with findings well along them, where an even share of the
// line's width per character lands letters away from the real place.
Document document()
{
    struct Line {
        QString before;
        QString finding;
        QString after;
    };
    const Line lines[] = {
        { QStringLiteral("Please send the signed copy of the quarterly report to "),
            QStringLiteral("alice@example.com"), QStringLiteral(" before Friday") },
        { QStringLiteral("If anything is unclear, Mr Wilhelm will answer at "),
            QStringLiteral("mmmw@example.org"), QStringLiteral(" all week") },
        { QStringLiteral("Illustrations: "), QStringLiteral("jill.will@example.net"),
            QStringLiteral(" — WWW MMM wide letters follow") },
    };
    QImage image(1000, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    const QFontMetricsF metrics(font);
    Document made { image, {} };
    QPainter painter(&made.image);
    painter.setFont(font);
    painter.setPen(QColor(0x1D, 0x23, 0x33));
    for (int i = 0; i < 3; ++i) {
        const QPointF at(20, 30 + 40 * i);
        painter.drawText(at, lines[i].before + lines[i].finding + lines[i].after);
        // The finding drawn alone where it stands in its line shows which pixels are its own.
        QImage alone(made.image.size(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        QPainter inked(&alone);
        inked.setFont(font);
        inked.setPen(Qt::black);
        inked.drawText(at + QPointF(metrics.horizontalAdvance(lines[i].before), 0), lines[i].finding);
        inked.end();
        Finding finding { lines[i].finding, {} };
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (qGray(alone.pixel(x, y)) < 200)
                    finding.ink.append(QPoint(x, y));
        made.findings.append(finding);
    }
    return made;
}

void expectCovered(const QList<SensitiveHit>& hits, const QList<Finding>& findings)
{
    for (const Finding& finding : findings) {
        SCOPED_TRACE(finding.text.toStdString());
        const auto hit = std::find_if(
            hits.begin(), hits.end(), [&](const SensitiveHit& found) { return found.text == finding.text; });
        ASSERT_NE(hit, hits.end());
        int outside = 0;
        for (const QPoint& pixel : finding.ink)
            if (!hit->rect.contains(QPointF(pixel) + QPointF(0.5, 0.5)))
                ++outside;
        EXPECT_EQ(outside, 0) << "of " << finding.ink.size() << " ink pixels; cover " << hit->rect.x() << ","
                              << hit->rect.y() << " " << hit->rect.width() << "×" << hit->rect.height();
    }
}

} // namespace SensitiveCoverTestLocal

using namespace SensitiveCoverTestLocal;

TEST(SensitiveCover, TheFirstAndTheSecondCheckCoverEveryInkPixel)
{
    const Document page = document();
    const SensitiveScanner::ScanResult first = SensitiveScanner::scanImage(page.image);
    ASSERT_TRUE(first.recognized);
    {
        SCOPED_TRACE("first check: the scan");
        expectCovered(first.hits, page.findings);
    }
    {
        SCOPED_TRACE("second check: the lines the first one kept");
        expectCovered(SensitiveScanner::hits(first.lines), page.findings);
    }
}
