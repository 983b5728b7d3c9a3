/*
 * Takes the report out of the model, either as a folder on disk or onto the clipboard. bundle()
 * gathers values from the model and the static save() writes them, so saving needs no live model.
 * Copying with the image follows the same pattern: values are taken first, the PNG is encoded on a
 * background queue, and the clipboard is set on the main queue.
 */
#include "KivPlus/BugReport/BugReportModel.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

namespace BugReportBundleLocal {

// The ampersand goes first; done last, it would turn the "&lt;" made from "<" into "&amp;lt;".
QString escape(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return text;
}

} // namespace BugReportBundleLocal

BugReportModel::Bundle BugReportModel::bundle() const
{
    return { folderName(), reportShot->image, reportShot->scale, markdown(), contextJSON() };
}

// Writes image, Markdown and JSON in that order and returns the folder, or nullopt at the first
// step that fails. An existing folder is used again and its files are replaced.
std::optional<QString> BugReportModel::save(const Bundle& bundle, const QString& base)
{
    const QString folder = QDir(base).filePath(bundle.folderName);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // The second argument grows with the shot's scale: a scale of 2 passes 144.
    const std::optional<QByteArray> png = ImageCodec::pngData(bundle.image, 72 * bundle.scale);
    if (!png || !AtomicFile::write(folder + QStringLiteral("/image.png"), *png))
        return std::nullopt;
    // The image link is relative to the folder and is added here alone, so copied Markdown has no
    // link to a file.
    const QString markdown = bundle.markdown + QStringLiteral("\n![screenshot](image.png)\n");
    if (!AtomicFile::write(folder + QStringLiteral("/context.md"), markdown.toUtf8()))
        return std::nullopt;
    const QString json = folder + QStringLiteral("/context.json");
    if (bundle.json) {
        // Atomic like its neighbours: a reader never sees half a file.
        if (!AtomicFile::write(json, *bundle.json))
            return std::nullopt;
    } else if (QFile::exists(json) && !QFile::remove(json)) {
        // A bundle saved again without its JSON must not keep the old one beside the new image.
        return std::nullopt;
    }
    return folder;
}

void BugReportModel::copyMarkdown() const
{
    Clipboard::copyString(markdown());
    PlusToast::show(Lang::pick(QStringLiteral("Markdown copied"), QStringLiteral("Đã chép Markdown")),
        std::nullopt, KivMood::saved);
}

// Title and values are escaped as they may hold any text; the row names go in as they are, being
// fixed words from rows(). The picture is embedded as base64, so the HTML needs no file beside it.
QString BugReportModel::clipboardHtml(const QString& title, const QList<Row>& rows, const QByteArray& png)
{
    using BugReportBundleLocal::escape;
    QString html = QStringLiteral("<p><b>") + escape(title) + QStringLiteral("</b></p><table>");
    for (const Row& row : rows)
        html += QStringLiteral("<tr><td><b>") + row.first + QStringLiteral("</b></td><td>")
            + escape(row.second) + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table><img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())
        + QStringLiteral("\">");
    return html;
}

// The worker captures copies and not the model, which may be gone before the PNG is ready. If
// encoding fails, the Markdown is copied alone and the toast says so.
void BugReportModel::copyWithImage()
{
    const QImage image = reportShot->image;
    const double scale = reportShot->scale;
    const QString text = markdown();
    const QString heading = title();
    const QList<Row> list = rows();
    GlobalQueue::async([image, scale, text, heading, list] {
        const std::optional<QByteArray> png = ImageCodec::pngData(image, 72 * scale);
        const QString html = png ? clipboardHtml(heading, list, *png) : QString();
        MainQueue::async([png, html, text] {
            if (!png) {
                Clipboard::copyString(text);
                PlusToast::show(
                    Lang::pick(QStringLiteral("Markdown copied"), QStringLiteral("Đã chép Markdown")),
                    std::nullopt, KivMood::saved);
                return;
            }
            // One clipboard entry in three forms, from which the receiving program takes the one
            // it can use. The clipboard takes ownership of data.
            auto* data = new QMimeData;
            data->setHtml(html);
            data->setData(QStringLiteral("image/png"), *png);
            data->setText(text);
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
            PlusToast::show(
                Lang::pick(QStringLiteral("Copied with image"), QStringLiteral("Đã chép kèm ảnh")),
                std::nullopt, KivMood::saved);
        });
    });
}
