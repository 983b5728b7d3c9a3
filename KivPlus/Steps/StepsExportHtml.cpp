/*
 * Streams a guide into a single HTML page whose pictures are embedded as base64, so the page needs
 * no files beside it. The text goes to a staged file piece by piece, and one flag carries the
 * result of the writes: the first failure stops everything after it. Only a page written to its
 * last tag is committed to the destination.
 */
#include "KivPlus/Steps/StepsExport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/PlusImaging.h"
#include "KivPlus/Steps/StagedFile.h"

#include <algorithm>
#include <cmath>

namespace StepsExportHtmlLocal {

// Wider step images are shrunk to this width in the page.
constexpr double pageImageWidth = 1600;

} // namespace StepsExportHtmlLocal

bool StepsExport::html(const StepSnapshots& steps, const QString& destination, bool footer)
{
    StagedFile out(destination);
    if (!out.isOpen())
        return false;
    const QString title = htmlEscape(Lang::pick(QStringLiteral("Steps"), QStringLiteral("Các bước")));
    const QString ink = PlusImaging::cssHexColor(Theme::nsInk());
    const QString border = PlusImaging::cssHexColor(Theme::nsCloud());
    // Encodes and writes one piece, returning whether it was written, so that pieces joined with
    // && stop at the first failure.
    const auto chunk = [&out](const QString& text) { return out.write(text.toUtf8()); };
    bool ok = chunk(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>"))
        && chunk(title) && chunk(QStringLiteral("</title>\n"))
        && chunk(QStringLiteral(
            "<style>body{font-family:-apple-system,Inter,sans-serif;max-width:1100px;margin:40px "
            "auto;padding:0 20px;color:"))
        && chunk(ink) && chunk(QStringLiteral("}\n"))
        && chunk(QStringLiteral("img{max-width:100%;height:auto;border:1px solid ")) && chunk(border)
        && chunk(QStringLiteral(";border-radius:8px}section{margin-bottom:40px}</style></head>\n"))
        && chunk(QStringLiteral("<body><h1>")) && chunk(title) && chunk(QStringLiteral("</h1>"));
    // One step is rendered, encoded and written before the next begins, so memory holds one
    // picture's base64 at a time instead of the whole page.
    for (int i = 0; ok && i < steps.size(); ++i) {
        const StepSnapshot& step = steps.at(i);
        QByteArray base64;
        {
            QImage image = renderStep(step);
            const double factor = std::max(1.0, image.width() / StepsExportHtmlLocal::pageImageWidth);
            // An image within 1% of the limit is not resampled: 1610 pixels gives a factor of
            // 1.006 and stays as it is, while 2400 gives 1.5 and is shrunk.
            if (factor > 1.01)
                image = ImageCodec::downscale(image, factor);
            // Shrinking lowers the resolution by the same factor: scale 2 shrunk by 1.5 gives 96
            // dpi. The result never falls below 72.
            const std::optional<QByteArray> png
                = ImageCodec::pngData(image, std::max(1.0, step.shot->scale / factor) * 72);
            if (!png)
                return false;
            base64 = png->toBase64();
        }
        // Taken from the original shot, not the shrunk copy, so the page shows the step at its
        // size in points: 2400 pixels at scale 2 gives 1200. The style's max-width then narrows it
        // to the column.
        const int widthPoints = static_cast<int>(std::trunc(step.shot->image.width() / step.shot->scale));
        ok = chunk(QStringLiteral("<section><h2>")) && chunk(htmlEscape(heading(i, step.text)))
            && chunk(QStringLiteral("</h2><img width=\"")) && chunk(QString::number(widthPoints))
            && chunk(QStringLiteral("\" src=\"data:image/png;base64,")) && out.write(base64)
            && chunk(QStringLiteral("\"></section>\n"));
    }
    if (ok && footer) {
        // The link's query joins its parts with "&", so it is escaped for the attribute just as
        // the captions are for the text.
        const QString link = footerLinkURL();
        ok = chunk(QStringLiteral("<footer style=\"margin-top:40px;font-size:12px;opacity:.6\"><a href=\""))
            && chunk(htmlEscape(link)) && chunk(QStringLiteral("\">")) && chunk(htmlEscape(footerText()))
            && chunk(QStringLiteral("</a></footer>\n"));
    }
    ok = ok && chunk(QStringLiteral("</body></html>\n"));
    return ok && out.commit();
}
