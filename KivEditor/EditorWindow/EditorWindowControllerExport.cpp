#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/ExportFiles.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/MainQueue.h"
#include "Platform/ProcessEnd.h"
#include "Platform/SerialQueue.h"
#include "Platform/ThreadPolicy.h"

#include <QFileInfo>
#include <QTimer>

namespace EditorExportLocal {

// One Save: the package write (for an opened package) and the image save, which end in either
// order. Main thread.
struct SaveRound {
    bool packageRunning = false;
    std::optional<EditorDocument::FileError> packageError;
    bool imageRunning = true;
    std::optional<QString> imageFile;
    // Hands the saved image on (rename prompt, review count), with or without its "Saved" toast.
    std::function<void(bool announce)> announceImage;
    bool settled = false;
    // Once both have ended: the image's "Saved", or the package's failure (naming the image that
    // was saved) as the last word on screen.
    void settle();
};

QString uploadFailedTitle()
{
    return Lang::pick(QStringLiteral("Upload failed"), QStringLiteral("Tải lên thất bại"));
}

void SaveRound::settle()
{
    if (packageRunning || imageRunning || settled)
        return;
    settled = true;
    if (!packageError) {
        if (announceImage)
            announceImage(true);
        return;
    }
    // The image's own bookkeeping runs without its "Saved", which would replace the failure.
    if (announceImage)
        announceImage(false);
    QString subtitle = packageError->description();
    if (imageFile)
        subtitle += QLatin1Char(' ')
            + Lang::pick(
                QStringLiteral("The image was saved as “%1”."), QStringLiteral("Ảnh đã được lưu thành “%1”."))
                  .arg(QFileInfo(*imageFile).fileName());
    EditorWindowController::toast(
        Lang::pick(QStringLiteral("Could not save the document"), QStringLiteral("Không lưu được tài liệu")),
        subtitle.trimmed(), KivMood::error);
}

} // namespace EditorExportLocal

SerialQueue& EditorWindowController::exportQueue()
{
    static SerialQueue queue(QStringLiteral("app.olvenna.vantle.export"));
    // Exports are started from the GUI thread and render for tens of milliseconds: as batch work
    // the queue's thread never takes the GUI thread's core when it is handed a job.
    static const bool batch = [] {
        queue.async([] { ThreadPolicy::runAsBatch(); });
        // A file being exported is finished before the process ends.
        ProcessEnd::add(ProcessEnd::Stage::writes, [] { queue.flush(); });
        return true;
    }();
    Q_UNUSED(batch);
    return queue;
}

RenderSnapshot EditorWindowController::makeRenderSnapshot()
{
    canvasAccess->endTextEditing();
    return RenderSnapshot::capture(*document, editorModel->unitPx(), editorModel->region());
}

void EditorWindowController::exportImage(
    ExportPurpose purpose, std::function<void(QImage, RenderSnapshot)> completion)
{
    RenderSnapshot snapshot = makeRenderSnapshot();
    // The user waits for this render (a copy, a save, a drag): background work holds off meanwhile.
    exportQueue().async([snapshot = std::move(snapshot), purpose, completion = std::move(completion),
                            last = lastRender, hold = ForegroundWork::hold()] {
        QImage image = snapshot.finish(purpose, last->fullRender(snapshot));
        MainQueue::async([image = std::move(image), snapshot, completion] { completion(image, snapshot); });
    });
}

void EditorWindowController::renderWhenIdle()
{
    if (!idleRender) {
        idleRender = new QTimer(this);
        idleRender->setSingleShot(true);
        idleRender->setInterval(idleRenderDelayMs);
        connect(idleRender, &QTimer::timeout, this, [this] {
            // A text being typed is left alone: it is drawn once it is committed.
            if (closing || !editorWindow || !editorWindow->isVisible() || canvasAccess->textEditor())
                return;
            RenderSnapshot snapshot
                = RenderSnapshot::capture(*document, editorModel->unitPx(), editorModel->region());
            exportQueue().async(
                [snapshot = std::move(snapshot), last = lastRender] { last->fullRender(snapshot); });
        });
    }
    idleRender->start();
}

QImage EditorWindowController::renderedImage(ExportPurpose purpose)
{
    return makeRenderSnapshot().render(purpose);
}

ShotPtr EditorWindowController::renderedShot(ExportPurpose purpose)
{
    const RenderSnapshot snapshot = makeRenderSnapshot();
    return snapshot.makeShot(snapshot.render(purpose));
}

void EditorWindowController::copyImage(bool showToast, bool closePerSetting, bool closeNow)
{
    QPointer<EditorWindowController> self(this);
    const int tick = editorModel->tick();
    // The copy completes even when the window closes meanwhile: the shot counts as delivered only
    // once it reaches the clipboard, and a window closed before then records it in the history.
    exportImage(ExportPurpose::copy,
        [self, tick, showToast, closePerSetting, closeNow](QImage image, RenderSnapshot snapshot) {
            // Nothing reaches the clipboard, so the shot stays undelivered and the window open.
            if (EditorWindowController::reportIfUnrendered(image))
                return;
            const auto copy = Kiv::shared().copy;
            if (copy)
                copy(snapshot.makeShot(image));
            if (showToast)
                EditorWindowController::toast(Lang::pick(QStringLiteral("Copied to clipboard"),
                                                  QStringLiteral("Đã chép vào clipboard")),
                    std::nullopt, KivMood::saved);
            if (!self)
                return;
            self->delivered = tick;
            if (closeNow) {
                self->closeWindow();
            } else if (closePerSetting && AppSettings::shared().closeAfterExport()) {
                self->canvasAccess->endTextEditing();
                self->closeWindow();
            }
        });
}

void EditorWindowController::save(std::function<void(std::optional<QString>)> completion)
{
    using EditorExportLocal::SaveRound;
    QPointer<EditorWindowController> self(this);
    // The package write and the image save end in either order; the user hears of both once both
    // have ended, so that a "Saved" for the image never covers a package that was not written.
    auto round = std::make_shared<SaveRound>();
    if (document->documentURL()) {
        round->packageRunning = true;
        writePackage([round](std::optional<EditorDocument::FileError> error) {
            round->packageRunning = false;
            round->packageError = std::move(error);
            round->settle();
        });
    }
    const auto finish = [completion](std::optional<QString> file) {
        if (completion)
            completion(file);
    };
    exportImage(ExportPurpose::save, [self, finish, round](QImage image, RenderSnapshot snapshot) {
        const auto saveAsync = Kiv::shared().saveAsync;
        if (!self || !saveAsync || EditorWindowController::reportIfUnrendered(image)) {
            round->imageRunning = false;
            round->settle();
            finish(std::nullopt);
            return;
        }
        const ShotPtr shot = snapshot.makeShot(image);
        saveAsync(shot, [self, shot, finish, round](std::optional<QString> file) {
            round->imageRunning = false;
            if (!file || !self) {
                round->settle();
                finish(std::nullopt);
                return;
            }
            self->document->shot()->fileURL = *file;
            self->refreshTitle();
            self->delivered = self->editorModel->tick();
            const QString saved = *file;
            round->imageFile = saved;
            round->announceImage = [self, shot, saved](bool announce) {
                const auto didSave = Kiv::shared().didSave;
                if (!didSave)
                    return;
                didSave(shot, announce, [self, saved](const QString& newFile) {
                    if (!self || self->document->shot()->fileURL != saved)
                        return;
                    self->document->shot()->fileURL = newFile;
                    self->refreshTitle();
                });
            };
            round->settle();
            finish(file);
        });
    });
}

void EditorWindowController::saveAndClose()
{
    QPointer<EditorWindowController> self(this);
    save([self](std::optional<QString> file) {
        if (!self || !file)
            return;
        // A package rewrite still running finishes first; the window closes after both writes.
        self->whenPackageIdle([self](bool written) {
            if (self && written)
                self->closeWindow();
        });
    });
}

void EditorWindowController::uploadAndCopyLink()
{
    const QString name = editorModel->suggestedName();
    QPointer<EditorWindowController> self(this);
    exportImage(ExportPurpose::upload, [self, name](QImage image, RenderSnapshot) {
        if (self && !EditorWindowController::reportIfUnrendered(image))
            self->finishUpload(name, image);
    });
}

void EditorWindowController::finishUpload(const QString& name, const QImage& checked)
{
    QPointer<EditorWindowController> self(this);
    const auto proceed = [self, name](bool approved) {
        // The decision may come from any thread; the rest belongs to the main thread.
        MainQueue::async([self, name, approved] {
            if (!approved || !self)
                return;
            // Rendered again now, so that anything covered during the check stays covered.
            const RenderSnapshot snapshot = self->makeRenderSnapshot();
            const int tick = self->editorModel->tick();
            exportQueue().async([self, snapshot, name, tick] {
                const QImage image = snapshot.render(ExportPurpose::upload);
                if (image.isNull()) {
                    MainQueue::async(&EditorWindowController::reportUnrendered);
                    return;
                }
                const auto written
                    = ExportFiles::writeTemporaryPNG(snapshot.makeShot(image, std::nullopt), name);
                MainQueue::async([self, written, tick] {
                    if (!written) {
                        EditorWindowController::toast(
                            EditorExportLocal::uploadFailedTitle(), std::nullopt, KivMood::error);
                        return;
                    }
                    const ShotPtr uploaded = written->second;
                    const auto upload = Kiv::shared().upload;
                    if (!upload)
                        return;
                    // Stays while the upload runs; its outcome replaces it.
                    EditorWindowController::toast(
                        Lang::pick(QStringLiteral("Uploading…"), QStringLiteral("Đang tải lên…")),
                        std::nullopt, KivMood::capturing);
                    upload(written->first, [self, uploaded, tick](UploadResult result) {
                        MainQueue::async([self, uploaded, tick, result] {
                            if (!result.isSuccess()) {
                                const std::optional<UploadError> error = result.error();
                                EditorWindowController::toast(EditorExportLocal::uploadFailedTitle(),
                                    error ? std::optional(error->errorDescription()) : std::nullopt,
                                    KivMood::error);
                                return;
                            }
                            const QString link = result.link()->toString(QUrl::FullyEncoded);
                            Clipboard::copyString(link);
                            EditorWindowController::toast(
                                Lang::pick(QStringLiteral("Link copied"), QStringLiteral("Đã chép link")),
                                link, KivMood::saved);
                            const auto record = Kiv::shared().recordHistory;
                            if (record)
                                record(uploaded);
                            if (!self)
                                return;
                            self->delivered = tick;
                            if (AppSettings::shared().closeAfterExport()) {
                                self->canvasAccess->endTextEditing();
                                self->closeWindow();
                            }
                        });
                    });
                });
            });
        });
    };
    const auto check = EditorHooks::shared().beforeUpload;
    if (!check) {
        proceed(true);
        return;
    }
    check(*this, checked, proceed);
}

void EditorWindowController::copyShareLink()
{
    // A link that cannot be made is said at once, not after the user went through the check.
    if (const auto ready = Kiv::shared().shareLinkReady; ready && !ready())
        return;
    QPointer<EditorWindowController> self(this);
    exportImage(ExportPurpose::upload, [self](QImage image, RenderSnapshot) {
        if (!self || EditorWindowController::reportIfUnrendered(image))
            return;
        const auto proceed = [self](bool approved) {
            MainQueue::async([self, approved] {
                if (!approved || !self)
                    return;
                QPointer<EditorWindowController> again = self;
                self->exportImage(ExportPurpose::upload, [again](QImage fresh, RenderSnapshot snapshot) {
                    if (!again || EditorWindowController::reportIfUnrendered(fresh))
                        return;
                    const auto share = Kiv::shared().shareLink;
                    if (share)
                        share(snapshot.makeShot(fresh));
                });
            });
        };
        const auto check = EditorHooks::shared().beforeUpload;
        if (!check) {
            proceed(true);
            return;
        }
        check(*self, image, proceed);
    });
}

std::optional<std::pair<QString, ShotPtr>> EditorWindowController::dragFileURL(ExportPurpose purpose)
{
    const RenderSnapshot snapshot = makeRenderSnapshot();
    const QImage image = snapshot.render(purpose);
    if (reportIfUnrendered(image))
        return std::nullopt;
    return ExportFiles::writeTemporaryPNG(snapshot.makeShot(image), editorModel->suggestedName());
}

void EditorWindowController::writePackage(std::function<void(std::optional<EditorDocument::FileError>)> done)
{
    packageWaiters.append(std::move(done));
    if (packageWriting) {
        packageRewrite = true;
        return;
    }
    startPackageWrite();
}

void EditorWindowController::startPackageWrite()
{
    if (!document->documentURL())
        return;
    packageWriting = true;
    packageRewrite = false;
    auto waiters = std::exchange(packageWaiters, {});
    QPointer<EditorWindowController> self(this);
    document->saveAsync(
        *document->documentURL(), [self, waiters](std::optional<EditorDocument::FileError> error) {
            if (self) {
                self->packageWriting = false;
                self->lastPackageWriteFailed = error.has_value();
                if (self->packageRewrite)
                    self->startPackageWrite();
            }
            for (const auto& waiter : waiters)
                waiter(error);
            if (self && !self->packageWriting) {
                const auto idle = std::exchange(self->packageIdleWaiters, {});
                for (const auto& waiter : idle)
                    waiter(!self->lastPackageWriteFailed);
            }
        });
}

void EditorWindowController::whenPackageIdle(std::function<void(bool written)> done)
{
    if (!packageWriting) {
        done(!lastPackageWriteFailed);
        return;
    }
    packageIdleWaiters.append(std::move(done));
}
