/*
 * Lays out a guide as a PDF with one step per page: the heading at the top, the picture fitted
 * into the space below it and, if asked for, a footer in the bottom margin. Painter units are
 * points throughout. The writer sends its output to a staged file, and painter and writer must be
 * finished before that file is committed.
 */
#include "KivPlus/Steps/StepsExport.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Steps/StagedFile.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>

namespace StepsExportPdfLocal {

// Page measures in points. The width already exceeds the height, so the page layout below uses
// portrait orientation to keep them as given.
constexpr double pageWidth = 842;
constexpr double pageHeight = 595;
constexpr double margin = 36;

// Qt writes a link annotation over anchor text that a text document draws into a PDF.
void drawFooter(QPainter& painter, const QString& text, const QString& link)
{
    QFont font = Theme::nsUIFont(9, Theme::Weight::regular);
    const QFontMetricsF metrics(font);
    // Measured apart from the document, because the text's right edge has to be known to place it
    // against the margin.
    const double width = metrics.boundingRect(QRectF(0, 0, pageWidth, 10000), 0, text).width();
    QColor ink = Theme::nsInk();
    ink.setAlphaF(0.55);
    QTextDocument document;
    // A text document has a margin of its own by default, which would shift the text away from the
    // computed corner.
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextCharFormat format;
    format.setForeground(ink);
    QTextCursor cursor(&document);
    if (!link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(link);
    }
    cursor.insertText(text, format);
    // Two points wider than the measured text, so that a rounding difference does not wrap the
    // line.
    document.setTextWidth(width + 2);
    const double height = document.size().height();
    painter.save();
    painter.translate(pageWidth - margin - width, pageHeight - 14 - height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, ink);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace StepsExportPdfLocal

bool StepsExport::pdf(const StepSnapshots& steps, const QString& destination, bool footer)
{
    using namespace StepsExportPdfLocal;
    StagedFile out(destination);
    if (!out.isOpen())
        return false;
    {
        QPdfWriter writer(out.device());
        // At 72 dots per inch one painter unit is one point, so the page constants and font sizes
        // can be used directly.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setCreator(QStringLiteral("Vantle"));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QFont titleFont = Theme::nsUIFont(16, Theme::Weight::semibold);
        // Read once before the loop, so all pages carry the same footer.
        const QString footerLine = footerText();
        const QString link = footerLinkURL();
        for (int i = 0; i < steps.size(); ++i) {
            // Beginning to paint has already opened the first page; a page is added only between
            // steps.
            if (i > 0)
                writer.newPage();
            const StepSnapshot& step = steps.at(i);
            const QString title = heading(i, step.text);
            const QRectF titleRect(margin, margin, pageWidth - 2 * margin, 10000);
            const double h
                = QFontMetricsF(titleFont).boundingRect(titleRect, Qt::TextWordWrap, title).height();
            painter.setFont(titleFont);
            painter.setPen(Theme::nsInk());
            painter.drawText(titleRect, Qt::TextWordWrap, title);
            // What the heading leaves over: with h = 20 the box starts at y = 72 and is 770 × 487.
            const QRectF box(
                margin, margin + h + 16, pageWidth - 2 * margin, pageHeight - 2 * margin - h - 16);
            {
                const QImage image = renderStep(step);
                // A caption long enough to fill the page leaves no height for the picture, which
                // is then left out.
                if (!image.isNull() && box.height() > 0) {
                    // The smaller ratio fits both sides: 1540 × 800 in a box of 770 × 487 gives
                    // min(0.5, 0.61) and is drawn 770 × 400. Small images are enlarged by the same
                    // rule.
                    const double k = std::min(box.width() / image.width(), box.height() / image.height());
                    const QSizeF drawn(image.width() * k, image.height() * k);
                    // Without an alpha channel the writer needs no soft mask and no scan for transparency.
                    painter.drawImage(QRectF(QPointF(box.center().x() - drawn.width() / 2, box.top()), drawn),
                        image.convertToFormat(QImage::Format_RGB32));
                }
            }
            if (footer)
                drawFooter(painter, footerLine, link);
        }
        // Ending the painter writes the rest of the PDF, so its failure means an incomplete file,
        // which is not committed.
        if (!painter.end())
            return false;
    }
    return out.commit();
}
