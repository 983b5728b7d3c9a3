#include "Vantle/HubWiring.h"

#include "KivCapture/CaptureController.h"
#include "KivEditor/EditorChrome/ExpandSheetView.h"
#include "KivEditor/EditorChrome/ResizeSheetView.h"
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivFloat/InspectorView/ScreenInspector.h"
#include "KivFloat/PinWindow/PinManager.h"
#include "KivFloat/ThumbnailCard/ThumbnailDragFile.h"
#include "KivFloat/ThumbnailCard/ThumbnailToast.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Image/PngWriter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "KivShell/Saving/ShotFiles.h"
#include "KivShell/Search/SearchWindowController.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Uploads/S3Config.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"
#include "Platform/UserDefaults.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/KeptShots.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Share/ShareService.h"
#include "Vantle/Share/SharedLinksWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace HubWiring {

namespace {

QString lastPathComponent(const QString& file)
{
    return QFileInfo(file).fileName();
}

// Each closure shares one snapshot of the services, taken when the hub is wired.
using Services = std::shared_ptr<const ShellServices>;

} // namespace

void wireHub(Kiv& hub, AppDelegate& delegate)
{
    const Services services = std::make_shared<const ShellServices>(delegate.services());

    // --- Forwards to the modules of this build (a module that lands adds its line here) ---
    hub.save = &ShotFiles::save;
    hub.saveAsync = &ShotFiles::saveAsync;
    // The save queue works on each shot's encode beside the writer's workers: it is readied with
    // them as a capture begins, so that the first save after start does not fault in its memory.
    // Once a process, however often the hub is wired.
    static const bool saveQueueReadied = [] {
        PngWriter::addEncodingThread(
            [](std::function<void()> job) { ShotFiles::queue().async(std::move(job)); });
        return true;
    }();
    Q_UNUSED(saveQueueReadied);
    hub.copy = &ShotFiles::copy;
    hub.showSearch = [] { SearchWindowController::shared().show(std::nullopt); };
    hub.startCapture = [](CaptureMode mode, std::optional<ThenAction> then) {
        // An image capture, not a text grab: the spare recognition engines a text grab left go now
        // rather than sit beside the capture's frames (the index reads the shots on one engine).
        TextEngine::releaseSpareEngines();
        CaptureController::shared().start(mode, then);
    };
    hub.startTimedCapture = [](int seconds, std::optional<ThenAction> then) {
        CaptureController::shared().startTimed(seconds, then);
    };
    hub.startOCR = [](OCRCaptureMode mode) { OCRController::shared().start(mode); };
    if (services->recordHistory)
        hub.recordHistory = services->recordHistory;
    if (services->showSettings) {
        hub.showSettings = services->showSettings;
        // What the settings pages call that other modules of this build provide (empty: not built).
        SettingsWindowController::Environment& settings = SettingsWindowController::shared().environment();
        settings.checkUpdatesIfDue = services->checkUpdatesIfDue;
        settings.showTour = services->showTour;
        settings.testUploadConnection = [](SettingsWindowController::Environment::TestDone done) {
            S3Config::current([done](const S3Config& config, Keychain::Status keyring) {
                if (keyring != Keychain::Status::ok) {
                    done(Keychain::failureText(keyring));
                    return;
                }
                Uploader::shared().testConnection(config, [done](std::optional<UploadError> error) {
                    done(error ? std::optional<QString>(error->errorDescription()) : std::nullopt);
                });
            });
        };
    }
    hub.openEditor = [](const ShotPtr& shot) { EditorWindowController::openShot(shot); };
    hub.openFile = [](const QString& file) { EditorWindowController::openFile(file); };
    wireEditor(services);
    // The card's shot is in the history before the card shows, so closing it loses nothing.
    hub.showThumbnail = [services](const ShotPtr& shot) {
        if (!shot)
            return;
        if (services->recordHistory)
            services->recordHistory(shot);
        ThumbnailToast::show(shot);
    };
    hub.startScreenColorPicker = [] { ScreenInspector::shared().start(); };
    hub.pin = [](const QImage& image, double scale) { PinManager::shared().pin(image, scale); };
    hub.upload = [](const QString& file, std::function<void(UploadResult)> completion) {
        const auto notSetUp = [] {
            const auto showSettings = Kiv::shared().showSettings;
            showSettings(QStringLiteral("upload"));
        };
        Uploader& uploader = Uploader::shared();
        if (!uploader.isConfigured()) {
            notSetUp();
            if (completion)
                completion(UploadResult::failure(UploadError::notConfigured()));
            return;
        }
        // The secret is known only once the keyring answered: a missing one opens the page too.
        uploader.upload(file, [completion = std::move(completion), notSetUp](UploadResult result) {
            if (result.error() && result.error()->kind == UploadError::Kind::notConfigured)
                notSetUp();
            if (completion)
                completion(result);
        });
    };
    hub.showUploads = [] { UploadsWindowController::shared().show(); };
    hub.shareLink = [](const ShotPtr& shot) { ShareService::shared().share(shot); };
    hub.shareLinkReady = [] { return ShareService::shared().checkReady(); };
    hub.track = [](const QString& event, const QMap<QString, QString>& parameters) {
        Growth::shared().track(event, parameters);
    };
    hub.showSharedLinks = [] { SharedLinksWindow::shared().show(); };

    // --- The shell's own closures ---
    QPointer<AppDelegate> weakDelegate(&delegate);
    // "Quit & reopen" asks the open editors first, like every quit.
    WelcomeWindowController::shared().services().mayQuit
        = [weakDelegate] { return !weakDelegate || weakDelegate->shouldTerminate(); };
    hub.captureFinished = [weakDelegate](const ShotPtr& shot, std::optional<ThenAction> then) {
        if (weakDelegate)
            weakDelegate->runAfterCaptureAction(shot, then);
    };
    hub.openClipboardImage = [services] { openClipboardImage(*services); };
    hub.didSave
        = [services](const ShotPtr& shot, bool announce, std::function<void(const QString&)> onRename) {
              didSave(*services, shot, announce, std::move(onRename));
          };
    hub.renameFile = [services](const ShotPtr& shot, const QString& newName) {
        return renameFile(*services, shot, newName);
    };
    hub.toast = [services](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        showToast(*services, title, subtitle, mood);
    };
    // Told once: the store has already gone back to a clean file.
    reportDamagedSettings(*services, UserDefaults::standard().damagedCopy());
    UserDefaults::setWriteFailureHandler([services](const QString& file) {
        services->toastCenter().show(Lang::pick(QStringLiteral("Settings could not be saved"),
                                         QStringLiteral("Không lưu được cài đặt")),
            Lang::pick(QStringLiteral("Changes made now are lost when Vantle quits. Is the disk full? %1"),
                QStringLiteral("Các thay đổi lúc này sẽ mất khi Vantle thoát. Ổ đĩa có bị đầy không? %1"))
                .arg(QDir::toNativeSeparators(file)),
            KivMood::error, 8.0);
    });
    // A capture that ends in a paste goes back to the window the user was in when it started.
    if (const auto remember = services->rememberPasteTarget) {
        const auto start = hub.startCapture;
        hub.startCapture = [start, remember](CaptureMode mode, std::optional<ThenAction> then) {
            if (then == ThenAction::paste)
                remember();
            start(mode, then);
        };
        const auto startTimed = hub.startTimedCapture;
        hub.startTimedCapture = [startTimed, remember](int seconds, std::optional<ThenAction> then) {
            if (then == ThenAction::paste)
                remember();
            startTimed(seconds, then);
        };
    }
}

void wireEditor(std::shared_ptr<const ShellServices> services)
{
    EditorDrafts& drafts = EditorDrafts::shared();
    drafts.openEditors = [] {
        QList<EditorDraftWindow*> windows;
        for (EditorWindowController* editor : EditorWindowController::openEditors())
            windows.append(editor);
        return windows;
    };
    drafts.present = [](const EditorDocumentPtr& document) { EditorWindowController::present(document); };
    EditorWindowController::resizeSheet
        = [](EditorWindowController& editor) { ResizeSheetView::present(editor); };
    EditorWindowController::expandSheet
        = [](EditorWindowController& editor) { ExpandSheetView::present(editor); };
    EditorHooks::shared().openPreviousFromHistory = [services](const ShotPtr& shot) {
        if (!services->recentHistory)
            return false;
        return openPreviousFromHistory(shot, services->recentHistory(), services->openHistoryEntry);
    };
}

void reportDamagedSettings(const ShellServices& services, const std::optional<QString>& damagedCopy)
{
    if (!damagedCopy)
        return;
    services.toastCenter().show(
        Lang::pick(QStringLiteral("The settings file was damaged"), QStringLiteral("Tệp cài đặt bị hỏng")),
        // The toast shows three lines: the copy's place must fit in them whole.
        Lang::pick(QStringLiteral("Unreadable settings are back to their defaults. Old file: %1"),
            QStringLiteral("Cài đặt không đọc được đã về mặc định. Tệp cũ: %1"))
            .arg(SettingsForm::homeAbbreviated(*damagedCopy)),
        KivMood::error, 5.0);
}

void wireControllers(AppDelegate& delegate)
{
    const ShellServices& services = delegate.services();
    // The history store starts here (its retention and indexing timers); its background index
    // needs the text recogniser.
    HistoryStore& history = HistoryStore::shared();
    if (services.recognizeTextInBackground)
        history.setIndexText(backgroundIndexText(services.recognizeTextInBackground));

    // The capture controller starts here (its warm-up); the status item shows its countdown and
    // its scrolling captures.
    CaptureController& capture = CaptureController::shared();
    // Drag-out copies of cards from earlier runs.
    GlobalQueue::async([] { ThumbnailDragFile::sweep(std::chrono::hours(24)); });
    QPointer<AppDelegate> weakDelegate(&delegate);
    capture.onCountdown = [weakDelegate](std::optional<int> seconds) {
        if (weakDelegate)
            weakDelegate->setCountdown(seconds);
    };
    capture.onBusyChanged = [weakDelegate](bool busy) {
        if (weakDelegate)
            weakDelegate->setBusy(busy);
    };
    // Text grabs: the capture controller selects the regions, the text-grab controller reads them
    // and answers the overlay's live text.
    OCRController& ocr = OCRController::shared();
    ocr.selectRegion = [](OCRCaptureMode mode, OCRController::RegionCompletion completion) {
        CaptureController::shared().selectRegion(mode, std::move(completion));
    };
    capture.liveText = [](const QImage& image, OCRController::LiveCompletion completion) {
        OCRController::shared().liveText(image, std::move(completion));
    };
    // An appended shot joins the editor that asked for it (or the newest); with no editor open it
    // is an ordinary capture.
    capture.onAppendCaptured = [](const ShotPtr& shot) {
        if (EditorWindowController::appendCapture(shot))
            return;
        const auto finished = Kiv::shared().captureFinished;
        if (finished)
            finished(shot, std::nullopt);
    };
}

double toastDuration(KivMood mood, bool hasSubtitle)
{
    if (mood == KivMood::error)
        return 5.0;
    // Work in progress ("Uploading…", "Creating link…"): shown until its outcome replaces it,
    // which comes at the latest when the transfer's own time limit (600 s) ends it.
    if (mood == KivMood::capturing)
        return 660.0;
    return hasSubtitle ? 2.5 : 1.5;
}

void showToast(
    const ShellServices& services, const QString& title, const std::optional<QString>& subtitle, KivMood mood)
{
    services.toastCenter().show(title, subtitle, mood, toastDuration(mood, subtitle.has_value()));
    if (mood == KivMood::saved && services.noteReviewSuccess)
        services.noteReviewSuccess();
}

void openClipboardImage(const ShellServices& services)
{
    const auto scaleOf = services.mainScreenScale;
    const auto opened = [scaleOf](const ShellServices::ClipboardRead& read) {
        if (!read.image || read.image->isNull()) {
            const auto toast = Kiv::shared().toast;
            if (read.tooLarge)
                toast(Lang::pick(QStringLiteral("The image on the clipboard is too large"),
                          QStringLiteral("Ảnh trong clipboard quá lớn")),
                    std::nullopt, KivMood::error);
            else
                toast(Lang::pick(QStringLiteral("No image on the clipboard"),
                          QStringLiteral("Clipboard không có ảnh")),
                    std::nullopt, KivMood::error);
            return;
        }
        const QImage& image = *read.image;
        const double scale = scaleOf ? scaleOf().value_or(2.0) : 2.0;
        // A transparent image keeps its transparency: saving it flattened would lose it.
        const bool transparent = read.transparent ? *read.transparent : ImageCodec::hasTransparency(image);
        auto shot = std::make_shared<Shot>(image, scale, QDateTime::currentDateTime(), ShotContext {},
            std::nullopt, std::nullopt, transparent);
        const auto open = Kiv::shared().openEditor;
        open(shot);
    };
    if (!services.clipboardImage) {
        opened({});
        return;
    }
    services.clipboardImage(opened);
}

void didSave(const ShellServices& services, const ShotPtr& shot, bool announce,
    std::function<void(const QString& newFile)> onRename)
{
    if (!shot || !shot->fileURL)
        return;
    if (services.noteReviewSuccess)
        services.noteReviewSuccess();
    if (AppSettings::shared().askNameOnSave()) {
        MainQueue::async([services, shot, onRename] { promptRename(services, shot, onRename); });
        return;
    }
    if (!announce)
        return;
    const QString file = *shot->fileURL;
    services.toastCenter().show(
        Lang::pick(QStringLiteral("Saved"), QStringLiteral("Đã lưu")), lastPathComponent(file),
        KivMood::saved, 5.0, Lang::pick(QStringLiteral("Rename"), QStringLiteral("Đổi tên")),
        [services, shot, onRename] { promptRename(services, shot, onRename); },
        Lang::pick(QStringLiteral("Show"), QStringLiteral("Mở thư mục")),
        [services, shot, file] { revealFile(services, shot, file); });
}

void promptRename(
    const ShellServices& services, const ShotPtr& shot, std::function<void(const QString& newFile)> onRename)
{
    if (!services.promptRename)
        return;
    ToastCenter* toasts = &services.toastCenter();
    services.promptRename(shot, [toasts, onRename](std::optional<QString> newFile) {
        // Kept the name, or the prompt has reported its own failure.
        if (!newFile)
            return;
        if (onRename)
            onRename(*newFile);
        toasts->show(Lang::pick(QStringLiteral("Renamed"), QStringLiteral("Đã đổi tên")),
            lastPathComponent(*newFile), KivMood::saved, 2.5);
    });
}

void revealFile(const ShellServices& services, const ShotPtr& shot, const QString& file)
{
    const QString current = shot && shot->fileURL ? *shot->fileURL : file;
    if (services.revealFile && services.revealFile(current))
        return;
    // Nothing on this desktop shows files: say where the file is instead of doing nothing.
    services.toastCenter().show(Lang::pick(QStringLiteral("No file manager to show the file"),
                                    QStringLiteral("Không có trình quản lý tệp để hiện tệp")),
        QFileInfo(current).absoluteFilePath(), KivMood::error, 5.0);
}

std::optional<QString> renameFile(const ShellServices& services, const ShotPtr& shot, const QString& newName)
{
    if (!shot || !shot->fileURL || !QFileInfo::exists(*shot->fileURL) || !services.renameFile)
        return std::nullopt;
    const QString old = *shot->fileURL;
    const QString id = UuidText::text(shot->id);
    bool committed = false;
    const auto commit = [&](const QString& renamed) {
        committed = true;
        if (renamed == old || !services.updateHistoryPath)
            return;
        services.updateHistoryPath(id, renamed);
        if (services.flushHistory)
            services.flushHistory();
    };
    const ShellServices::RenameResult result = services.renameFile(old, newName, commit);
    if (!result.file) {
        services.toastCenter().show(
            Lang::pick(QStringLiteral("Could not rename"), QStringLiteral("Không đổi tên được")),
            result.error, KivMood::error, 5.0);
        return std::nullopt;
    }
    if (!committed)
        commit(*result.file);
    return result.file;
}

bool openPreviousFromHistory(const ShotPtr& shot, const QList<HistoryEntry>& recent,
    const std::function<bool(const HistoryEntry&)>& open)
{
    if (!shot || !open)
        return false;
    const std::optional<QString> mine
        = shot->fileURL ? std::optional<QString>(QDir::cleanPath(*shot->fileURL)) : std::nullopt;
    const QString ownID = UuidText::text(shot->id);
    for (const HistoryEntry& entry : recent) {
        if (!(entry.date < shot->date) || entry.id == ownID)
            continue;
        const bool sameFile = mine && entry.fileURL && QDir::cleanPath(*entry.fileURL) == *mine;
        if (!sameFile && open(entry))
            return true;
    }
    return false;
}

std::function<void(const QImage&, IndexCompletion)> backgroundIndexText(
    ShellServices::RecognizeText recognize)
{
    return [recognize](const QImage& image, IndexCompletion completion) {
        // Switched off: nothing is recognised now, and the row waits until it is switched on.
        if (!AppSettings::shared().backgroundOCR()) {
            completion(std::nullopt);
            return;
        }
        // The languages of the text grab, so that a shot is indexed as a grab reads it (and by the
        // same warm engines).
        const QStringList languages = OCRController::accurateLanguages();
        GlobalQueue::async([recognize, image, languages, completion] {
            recognize(
                image, languages, false, [completion, languages](std::optional<QList<RecognizedLine>> lines) {
                    // Not read is not "no text": the row stays unindexed.
                    if (!lines) {
                        completion(std::nullopt);
                        return;
                    }
                    completion(OCRSession::indexText(*lines, languages));
                });
        });
    };
}

} // namespace HubWiring
