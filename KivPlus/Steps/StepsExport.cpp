/*
 * Writes a guide as a Markdown folder and supplies the headings, click ring, escaping and footer
 * that the other export forms share. The footer text and link both come from one site address
 * behind a mutex, read afresh on each call. markdown() renders and saves one PNG per step, links
 * it in the text, and writes the text last, so a failed image ends the export before "steps.md" is
 * touched.
 */
#include "KivPlus/Steps/StepsExport.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace StepsExportLocal {

// Guards site(): exports may run on worker threads, so a caller holds this lock for as long as it
// uses the reference site() returns. The mutex is not recursive, so code holding it must not call
// footerText or footerLinkURL.
QMutex& siteLock()
{
    static QMutex lock;
    return lock;
}

QString& site()
{
    static QString address;
    return address;
}

const QString footerKey = QStringLiteral("plus.steps.madeWithFooter");

} // namespace StepsExportLocal

void StepsExport::setProductSite(const QString& address)
{
    QMutexLocker locker(&StepsExportLocal::siteLock());
    StepsExportLocal::site() = address;
}

// An address without a scheme parses as a bare path with no host, so it gives the same text as no
// address at all.
QString StepsExport::footerText()
{
    QMutexLocker locker(&StepsExportLocal::siteLock());
    const QString host = QUrl(StepsExportLocal::site()).host();
    return host.isEmpty() ? QStringLiteral("Made with Vantle") : QStringLiteral("Made with Vantle · ") + host;
}

QString StepsExport::footerLinkURL()
{
    QMutexLocker locker(&StepsExportLocal::siteLock());
    const QUrl url(StepsExportLocal::site());
    // Stricter than footerText: a host under another scheme still shows in the text but gets no
    // link.
    if (url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    // Rebuilt from scheme, host and port alone, so a path, query or user name in the site address
    // never reaches the link. Without a port, url.port() is -1, which leaves the new URL's port
    // unset.
    QUrl root;
    root.setScheme(url.scheme());
    root.setHost(url.host());
    root.setPort(url.port());
    root.setPath(QStringLiteral("/"));
    return root.toString(QUrl::FullyEncoded)
        + QStringLiteral("?utm_source=steps_footer&utm_medium=export&utm_campaign=v3_footer");
}

bool StepsExport::footerEnabled()
{
    return UserDefaults::standard().boolValue(StepsExportLocal::footerKey).value_or(false);
}

void StepsExport::setFooterEnabled(bool on)
{
    UserDefaults::standard().setBool(StepsExportLocal::footerKey, on);
}

// The position counts from 0: position 2 with the caption "Save" gives "3. Save".
QString StepsExport::heading(int position, const QString& text)
{
    if (!text.isEmpty())
        return QString::number(position + 1) + QStringLiteral(". ") + text;
    return Lang::pick(QStringLiteral("Step "), QStringLiteral("Bước ")) + QString::number(position + 1);
}

QString StepsExport::htmlEscape(const QString& text)
{
    QString out = text;
    // The ampersand goes first; replaced last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QImage StepsExport::renderStep(const StepSnapshot& step)
{
    const QImage& source = step.shot->image;
    if (!step.click || source.isNull())
        return source;
    // The painter works on an image of its own, so the pixels of the shot, which other snapshots
    // may share, stay as captured.
    QImage canvas = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return source;
    const double s = step.shot->scale;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = *step.click;
    const double radius = 18 * s;
    // A soft dark halo under the ring (blur 4 × scale, black at 0.35), built from widening strokes.
    for (int i = 4; i >= 1; --i) {
        // Each stroke has alpha 22 (255 × 0.35 / 4, cut to an integer). At scale 1 the widths run
        // 11, 9, 7, 5, so the four overlap near the ring and the shade thins outwards.
        QColor shade(0, 0, 0, static_cast<int>(255 * 0.35 / 4));
        painter.setPen(QPen(shade, 3 * s + i * s * 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(QPen(Theme::nsMarkRed(), 3 * s));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.end();
    return canvas;
}

std::optional<QString> StepsExport::markdown(const StepSnapshots& steps, const QString& folder, bool footer)
{
    const QString images = folder + QStringLiteral("/images");
    if (!QDir().mkpath(images))
        return std::nullopt;
    QString document = QStringLiteral("# ") + Lang::pick(QStringLiteral("Steps"), QStringLiteral("Các bước"))
        + QStringLiteral("\n\n");
    const QString word = Lang::pick(QStringLiteral("Step"), QStringLiteral("Bước"));
    for (int i = 0; i < steps.size(); ++i) {
        const StepSnapshot& step = steps.at(i);
        // Padded to at least two digits so that names sort in step order: step-01, step-10; a
        // hundredth step becomes step-100.
        const QString name = QStringLiteral("step-%1.png").arg(i + 1, 2, 10, QLatin1Char('0'));
        {
            // The inner scope frees the encoded PNG before the next step is rendered. The
            // resolution follows the scale: a shot at scale 2 is stored at 144 dpi.
            const std::optional<QByteArray> png
                = ImageCodec::pngData(renderStep(step), step.shot->scale * 72);
            if (!png || !AtomicFile::write(images + QLatin1Char('/') + name, *png))
                return std::nullopt;
        }
        document += QStringLiteral("## ") + heading(i, step.text) + QStringLiteral("\n\n![") + word
            + QLatin1Char(' ') + QString::number(i + 1) + QStringLiteral("](images/") + name
            + QStringLiteral(")\n\n");
    }
    if (footer) {
        const QString link = footerLinkURL();
        document += QStringLiteral("---\n\n<sub>");
        document += link.isEmpty()
            ? footerText()
            : QStringLiteral("[") + footerText() + QStringLiteral("](") + link + QStringLiteral(")");
        document += QStringLiteral("</sub>\n");
    }
    const QString file = folder + QStringLiteral("/steps.md");
    if (!AtomicFile::write(file, document.toUtf8()))
        return std::nullopt;
    return file;
}
