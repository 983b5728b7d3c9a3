/*
 * Takes images in from drags and from a file dialog and passes them to the editor through the
 * openFile and openEditor hooks of Kiv. draggingEntered says whether a drag is of interest and
 * performDragOperation carries out the drop; both get their files from draggedFileURLs, which
 * filters with isAcceptedFile, so they agree on which files count. The dialog filters by name
 * patterns instead and delivers its choice when it finishes. A hook that is not set is skipped.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Shot/Shot.h"
#include "Platform/ForeignNameLink.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");
const QString packageSuffix = QStringLiteral("vantle");

bool isImageType(const QMimeType& type)
{
    const auto isImage = [](const QString& name) { return name.startsWith(QLatin1String("image/")); };
    if (isImage(type.name()))
        return true;
    // A type whose own name does not start with "image/" still counts when it derives from one
    // that does.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.cbegin(), ancestors.cend(), isImage);
}

// "*.png *.jpg … *.vantle": every image the reader knows, and editor documents.
QString panelFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // Runs after the lower-casing, so that "PNG" and "png" leave a single "*.png".
    patterns.removeDuplicates();
    patterns << QStringLiteral("*.") + packageSuffix;
    return patterns.join(u' ');
}

} // namespace

bool StatusMenuController::isAcceptedFile(const QString& path)
{
    const QFileInfo info(path);
    // An editor document is a folder package; it is taken by its name.
    if (info.suffix().compare(packageSuffix, Qt::CaseInsensitive) == 0)
        return true;
    // Must stay below the suffix check, because a document is a folder as well and would be
    // refused here. Other folders are never accepted.
    if (info.isDir())
        return false;
    // The type is found from the name and, where needed, the content, so an image without a file
    // extension can be recognised too.
    return isImageType(QMimeDatabase().mimeTypeForFile(info));
}

QStringList StatusMenuController::draggedFileURLs(const QMimeData& data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls()) {
        // A foreign link is skipped without spoiling the rest: a web link and a local PNG file
        // give a list of one path.
        if (!url.isLocalFile())
            continue;
        const QString path = ForeignNameLink::localFile(url);
        if (isAcceptedFile(path))
            files.append(path);
    }
    return files;
}

Qt::DropAction StatusMenuController::draggingEntered(const QMimeData& data)
{
    // The offered formats are asked first; the links are gone through only when neither PNG nor
    // TIFF data is there.
    const bool takes
        = data.hasFormat(pngType) || data.hasFormat(tiffType) || !draggedFileURLs(data).isEmpty();
    return takes ? Qt::CopyAction : Qt::IgnoreAction;
}

bool StatusMenuController::performDragOperation(const QMimeData& data)
{
    // Files win over image data when a drag carries both.
    const QStringList files = draggedFileURLs(data);
    // One accepted file is enough to leave the image data unread. A web link that comes with PNG
    // data gives no files and goes on to the data below.
    if (!files.isEmpty()) {
        const auto openFile = Kiv::shared().openFile;
        for (const QString& file : files) {
            if (openFile)
                openFile(file);
        }
        return true;
    }
    // PNG is preferred over TIFF. A format that the drag lacks yields an empty array, so a drag
    // with neither ends in the refusal below.
    const QByteArray bytes = data.hasFormat(pngType) ? data.data(pngType) : data.data(tiffType);
    if (bytes.isEmpty())
        return false;
    const std::optional<QImage> image = ImageCodec::decodeData(bytes);
    if (!image || image->isNull())
        return false;
    // 2.0 stands in both when the service is not set and when it reports no main screen.
    const double scale = services.mainScreenScale ? services.mainScreenScale().value_or(2.0) : 2.0;
    // A transparent image keeps its transparency: an editor saving it flattened would lose it.
    auto shot = std::make_shared<Shot>(*image, scale, QDateTime::currentDateTime(), ShotContext {},
        std::nullopt, std::nullopt, ImageCodec::hasTransparency(*image));
    const auto openEditor = Kiv::shared().openEditor;
    if (openEditor)
        openEditor(shot);
    return true;
}

QFileDialog* StatusMenuController::openImagePanel()
{
    // The dialog has no parent and deletes itself on closing, so the returned pointer is good only
    // while the dialog is open.
    auto* panel = new QFileDialog;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::NonModal);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setNameFilter(panelFilter());
    // File dialogs step into folders, and an editor document is one: stepping into it chooses it.
    connect(panel, &QFileDialog::directoryEntered, panel, [panel](const QString& folder) {
        if (QFileInfo(folder).suffix().compare(packageSuffix, Qt::CaseInsensitive) != 0)
            return;
        // Stored before done(), which emits finished straight away; the handler below reads the
        // property to learn what was chosen.
        panel->setProperty("chosenPackage", folder);
        // done() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // dialog's own version still runs.
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    });
    connect(panel, &QDialog::finished, panel, [panel](int result) {
        if (result != QDialog::Accepted)
            return;
        const QString package = panel->property("chosenPackage").toString();
        // A document that was stepped into replaces the selection; otherwise all the selected
        // files are opened, in the dialog's order.
        const QStringList files = package.isEmpty() ? panel->selectedFiles() : QStringList { package };
        const auto openFile = Kiv::shared().openFile;
        for (const QString& file : files) {
            if (openFile)
                openFile(file);
        }
    });
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}
