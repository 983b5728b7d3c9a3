/*
 * Runs one export from the choice of destination to the closing message. exportSteps takes a
 * snapshot and asks for the destination on the main thread, run writes the result on a background
 * queue, and a main-queue callback marks the steps as exported and reports the outcome. The
 * exporting flag is raised before the work is queued and lowered on each path that returns to an
 * open window, followed by exportFinished. If the window has closed, only the recorder is updated
 * and a failure is shown.
 */
#include "KivPlus/Steps/StepsView.h"

#include "KivKit/Files/DialogFolder.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Shared/PlusToast.h"
#include "KivPlus/Steps/StepsExport.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "Platform/AtomicFile.h"
#include "Platform/MainQueue.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace StepsViewExportLocal {

QString typeFilter(StepsView::Export kind)
{
    switch (kind) {
    case StepsView::Export::longImage:
        return Lang::pick(QStringLiteral("PNG image (*.png)"), QStringLiteral("Ảnh PNG (*.png)"));
    case StepsView::Export::pdf:
        return Lang::pick(QStringLiteral("PDF document (*.pdf)"), QStringLiteral("Tài liệu PDF (*.pdf)"));
    case StepsView::Export::html:
        return Lang::pick(QStringLiteral("HTML page (*.html)"), QStringLiteral("Trang HTML (*.html)"));
    case StepsView::Export::markdown:
        break;
    }
    // Markdown goes to a folder picked by the other chooser, so it has no file filter; extension()
    // leaves it empty for the same reason.
    return {};
}

QString extension(StepsView::Export kind)
{
    switch (kind) {
    case StepsView::Export::longImage:
        return QStringLiteral(".png");
    case StepsView::Export::pdf:
        return QStringLiteral(".pdf");
    case StepsView::Export::html:
        return QStringLiteral(".html");
    case StepsView::Export::markdown:
        break;
    }
    return {};
}

// Three results share this type: a path means success, tooLarge asks for its own message, and
// neither means a plain failure.
struct Outcome {
    std::optional<QString> written;
    bool tooLarge = false;
};

// Called off the main thread, so it works from its arguments alone and touches no widget. The
// steps must not be empty, since the long image reads the first one.
Outcome run(StepsView::Export kind, const StepSnapshots& steps, const QString& destination, bool footer)
{
    switch (kind) {
    case StepsView::Export::longImage: {
        const std::optional<QImage> image = StepsExport::longImage(steps);
        // No image is reported as too large, whereas a failure to encode or write the PNG below is
        // an ordinary failure.
        if (!image)
            return { std::nullopt, true };
        // The first shot's scale is used for the whole image: at scale 2 the value passed is 144.
        const std::optional<QByteArray> png = ImageCodec::pngData(*image, 72 * steps.first().shot->scale);
        if (png && AtomicFile::write(destination, *png))
            return { destination, false };
        return {};
    }
    case StepsView::Export::pdf:
        return { StepsExport::pdf(steps, destination, footer) ? std::optional<QString>(destination)
                                                              : std::nullopt };
    case StepsView::Export::html:
        return { StepsExport::html(steps, destination, footer) ? std::optional<QString>(destination)
                                                               : std::nullopt };
    case StepsView::Export::markdown:
        // The exporter's own optional path is passed on, while the PDF and HTML cases turn a yes
        // or no into the chosen path.
        return { StepsExport::markdown(steps, destination, footer) };
    }
    return {};
}

} // namespace StepsViewExportLocal

std::function<std::optional<QString>(QWidget*, const QString&, StepsView::Export)> StepsView::askSaveURL
    = [](QWidget* parent, const QString& proposed, Export kind) -> std::optional<QString> {
    QFileDialog dialog(parent, Lang::pick(QStringLiteral("Export steps"), QStringLiteral("Xuất các bước")),
        DialogFolder::saveFolder() + QLatin1Char('/') + proposed + StepsViewExportLocal::extension(kind),
        StepsViewExportLocal::typeFilter(kind));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // extension() includes the dot and the suffix is given without it, so ".png" becomes "png".
    dialog.setDefaultSuffix(StepsViewExportLocal::extension(kind).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
};

std::function<std::optional<QString>(QWidget*)> StepsView::askExportFolder
    = [](QWidget* parent) -> std::optional<QString> {
    QFileDialog dialog(parent, Lang::pick(QStringLiteral("Export steps"), QStringLiteral("Xuất các bước")),
        DialogFolder::saveFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(
        QFileDialog::Accept, Lang::pick(QStringLiteral("Export Here"), QStringLiteral("Xuất vào đây")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
};

// Leaves without a signal or message if an export is running, there are no steps, or the chooser
// is cancelled.
void StepsView::exportSteps(Export kind)
{
    using namespace StepsViewExportLocal;
    if (exporting)
        return;
    // Taken before the chooser opens, so what is written is the list as it stood when the export
    // was asked for, even if steps arrive while the dialog is up.
    const StepSnapshots steps = recorder.snapshots();
    if (steps.isEmpty())
        return;
    std::optional<QString> destination;
    if (kind == Export::markdown) {
        // An empty chooser function counts as a cancelled dialog. The markdown destination is a
        // new time-stamped name inside the chosen folder, not the folder itself.
        const auto chooser = askExportFolder;
        const std::optional<QString> folder = chooser ? chooser(this) : std::nullopt;
        if (folder)
            destination = *folder + QLatin1Char('/')
                + timestampedName(QStringLiteral("Steps"), QDateTime::currentDateTime());
    } else {
        const auto chooser = askSaveURL;
        destination = chooser
            ? chooser(this, timestampedName(QStringLiteral("steps"), QDateTime::currentDateTime()), kind)
            : std::nullopt;
    }
    if (!destination)
        return;
    // Raised only once a destination is known; a cancelled dialog therefore has no state to undo.
    setExporting(true);
    QPointer<StepsView> self(this);
    // Tracked apart from the view, because the recorder can outlive the window and still has to
    // learn that its steps were written.
    QPointer<StepsRecorder> owner(&recorder);
    const bool footerOn = StepsExport::footerEnabled();
    // Everything the background work needs is copied in, including the footer choice read on the
    // main thread, so later changes in the window do not affect this export.
    GlobalQueue::async([self, owner, kind, steps, target = *destination, footerOn] {
        const Outcome outcome = run(kind, steps, target, footerOn);
        MainQueue::async([self, owner, outcome, count = steps.size()] {
            // Written out, the steps may go with the next recording without a question (unless
            // more came meanwhile).
            if (owner && outcome.written && !outcome.tooLarge && owner->steps().size() == count)
                owner->markExported();
            if (!self) {
                // The window closed meanwhile: the user still hears how it ended.
                if (outcome.tooLarge || !outcome.written)
                    PlusToast::show(
                        Lang::pick(QStringLiteral("Export failed"), QStringLiteral("Xuất thất bại")),
                        std::nullopt, KivMood::error);
                return;
            }
            // Handled here and not in finishExport, because this failure has its own advice; it
            // must lower the exporting flag itself.
            if (outcome.tooLarge) {
                self->setExporting(false);
                PlusToast::show(Lang::pick(QStringLiteral("The image would be too large"),
                                    QStringLiteral("Ảnh sẽ quá lớn")),
                    Lang::pick(QStringLiteral("Try PDF instead."), QStringLiteral("Hãy xuất PDF.")),
                    KivMood::error);
                emit self->exportFinished(std::nullopt);
                return;
            }
            self->finishExport(outcome.written, static_cast<int>(self->recorder.steps().size()),
                StepsExport::footerEnabled());
        });
    });
}

void StepsView::finishExport(std::optional<QString> written, int count, bool footerOn)
{
    // Comes before the signal on both paths, so a listener to exportFinished already sees
    // isExporting() as false and can start another export.
    setExporting(false);
    if (!written) {
        PlusToast::show(Lang::pick(QStringLiteral("Export failed"), QStringLiteral("Xuất thất bại")),
            std::nullopt, KivMood::error);
        emit exportFinished(std::nullopt);
        return;
    }
    FileViewer::reveal(*written);
    const QString suffix = QFileInfo(*written).suffix().toLower();
    // The tracking function is optional; without one, nothing is reported.
    if (const auto track = Kiv::shared().track) {
        track(QStringLiteral("steps_export"),
            { { QStringLiteral("format"), suffix.isEmpty() ? QStringLiteral("folder") : suffix },
                { QStringLiteral("steps"), QString::number(count) },
                { QStringLiteral("footer"), footerOn ? QStringLiteral("1") : QStringLiteral("0") } });
    }
    PlusToast::show(Lang::pick(QStringLiteral("Steps exported"), QStringLiteral("Đã xuất các bước")),
        QFileInfo(*written).fileName(), KivMood::saved);
    emit exportFinished(written);
}
