/*
 * Connects the shell's service hooks to the parts that do the work: editor, text recognition,
 * history, menus, updates and quitting. The function standard() only fills a struct with
 * functions; the shared objects are reached when a hook is called, so building the struct starts
 * none of them. Some hooks are installers that in turn set functions on other shared objects, such
 * as the hub, the URL router and the warm-up steps. Those links exist only once the installer has
 * run.
 */
#include "Vantle/ShellServices.h"

#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorMenus.h"
#include "KivEditor/EditorWindow/EditorWarmup.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/PendingHistory.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Runtime/MemoryTrim.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/TextGrabServices.h"
#include "KivPlus/BugReport/BugReportView.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/Sensitive/SensitiveFlow.h"
#include "KivPlus/Steps/StepsExport.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Home/HomeWindowController.h"
#include "KivShell/MenuRows/StatusMenuController.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "KivShell/Saving/ShotFiles.h"
#include "KivShell/Search/SearchWindowController.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/ProductLinks.h"
#include "KivShell/Support/ShellWarmup.h"
#include "KivShell/Support/URLSchemeRouter.h"
#include "KivShell/Updates/UpdateChecker.h"
#include "KivShell/Uploads/Uploader.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Lifecycle/MoveToApplications.h"
#include "Vantle/Lifecycle/ReviewPrompt.h"
#include "Vantle/MainMenu.h"
#include "Vantle/PasteTarget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

ToastCenter& ShellServices::toastCenter() const
{
    // A toast center set on this object takes precedence; without one the shared center is used.
    return toasts ? *toasts : ToastCenter::shared();
}

namespace ShellServicesLocal {

// The text grab: the hub's text recognition and sensitive scan, and the paste route back into
// the window the grab started from.
void installOCRHubHooks()
{
    // These four go to the same PasteTarget as the paste hooks at the end of standard(), so there
    // is one remembered window, whichever route stored it. They are set before the controller
    // installs its own hooks.
    TextGrabServices& grab = TextGrabServices::shared();
    grab.rememberPasteTarget = [] { PasteTarget::shared().remember(); };
    grab.reactivatePreviousWindow = [] { return PasteTarget::shared().reactivate(); };
    grab.previousWindowIsActive = [] { return PasteTarget::shared().isActive(); };
    grab.sendPasteKeys = [] { PasteTarget::shared().sendPaste(); };
    OCRController::shared().installHubHooks();
}

// The recent-text history for the status menu and Home.
void installRecentTextHooks()
{
    Kiv& hub = Kiv::shared();
    hub.recentTexts = [] {
        // Each entry is copied into the hub's own item type, with the kind as its raw value, so
        // users of the hub don't depend on the text recognition types. The list is built anew on
        // each call.
        QList<RecentTextItem> items;
        for (const OCRHistoryItem& item : OCRController::shared().historyItems())
            items.append({ item.id, item.date, item.text, rawValue(item.kind), item.appName });
        return items;
    };
    // Only the id comes back from the hub, so the full entry is looked up again in the current
    // history. If it has been removed in the meantime, nothing is copied.
    hub.copyRecentText = [](const QUuid& id) {
        OCRController& controller = OCRController::shared();
        for (const OCRHistoryItem& item : controller.historyItems())
            if (item.id == id) {
                controller.copyHistoryItem(item);
                return;
            }
    };
    hub.ocrHistoryMenuItem = [] { return OCRController::shared().historyMenuItem(); };
}

} // namespace ShellServicesLocal

// The composition of this build.
ShellServices ShellServices::standard()
{
    ShellServices s;

    // Launch
    s.moveOfferDue = [] { return MoveToApplications(MoveToApplications::Services::standard()).wouldAsk(); };
    s.moveToApplicationsIfNeeded
        = [] { return MoveToApplications(MoveToApplications::Services::standard()).moveIfNeeded(); };
    s.setSandboxed = &Distribution::setSandboxed;
    s.installOCRHubHooks = &ShellServicesLocal::installOCRHubHooks;
    // The product site is read when this hook runs, not when the struct is built, and is handed
    // over before the features are installed.
    s.installPlus = [] {
        StepsExport::setProductSite(ProductLinks::current().website);
        StepsRecorder::install();
        SensitiveFlow::install();
        BugReportView::install();
        KivPlus::install();
    };
    s.installRecentTextHooks = &ShellServicesLocal::installRecentTextHooks;
    s.dockStatusItem = [] { StatusMenuController::shared().dock(); };
    // Besides the menu itself, this sets what the URL router and the warm-up steps need to reach
    // the menu, Home and search. Each step is a function, so the windows behind them are not
    // created here.
    s.installStatusItem = [] {
        StatusMenuController& statusMenu = StatusMenuController::shared();
        // Quitting from the menu asks the editors and flushes the history like every other quit.
        statusMenu.services.quit = [] { MainMenu::shared().quit(); };
        statusMenu.install();
        // The controller is fetched again inside the function instead of capturing the local
        // reference, which keeps the stored function free of captured state.
        URLSchemeRouter::windows().openStatusMenu = [] { StatusMenuController::shared().openMenu(); };
        ShellWarmup::shared().steps.prewarmStatusMenu = [] { StatusMenuController::shared().prewarm(); };
        statusMenu.services.showHome
            = [](std::optional<QString> tab) { HomeWindowController::shared().show(tab); };
        URLSchemeRouter::windows().showSearch
            = [](std::optional<QString> query) { SearchWindowController::shared().show(query); };
        ShellWarmup::shared().steps.homeWindowVisible
            = [] { return HomeWindowController::shared().isVisible(); };
        ShellWarmup::shared().steps.prewarmHome = &HomeWindowController::prewarm;
        // True while a Qt popup such as an open menu is on screen.
        ShellWarmup::shared().steps.popupOpen = [] { return QApplication::activePopupWidget() != nullptr; };
    };
    // The main menu knows nothing of the editor's types: it is handed one function that supplies
    // the menus for a window and another that recognises an editor window.
    s.installMainMenu = [] {
        MainMenu::shared().editorMenus = [](QWidget* window) { return EditorMenus::menus(window); };
        // The cast also gives null for a null window, so having no window counts as not being a
        // document.
        MainMenu::shared().isDocumentWindow
            = [](QWidget* window) { return qobject_cast<EditorWindow*>(window) != nullptr; };
        MainMenu::shared().install();
        ShellWarmup::shared().steps.prewarmSettings = &SettingsWindowController::prewarm;
    };
    s.showSettings = [](std::optional<QString> page) { SettingsWindowController::shared().show(page); };
    s.checkUpdatesIfDue = [](double interval) { UpdateChecker::shared().checkIfDue(interval); };
    // Shows the welcome window on request. In showOnboardingIfNeeded the controller decides for
    // itself and returns the outcome.
    s.showTour = [] { WelcomeWindowController::shared().show(0); };
    s.flushPendingUsage = [] { Growth::shared().flushPending(); };
    s.discardPendingUsage = [] { Growth::shared().discardPending(); };
    s.registerHotkeys = [] { HotkeyCenter::shared().registerAll(); };
    s.syncLaunchAtLogin = &LaunchAtLogin::sync;
    s.startUpdateChecker = [] { UpdateChecker::shared().start(); };
    s.showOnboardingIfNeeded = [] { return WelcomeWindowController::shared().showIfNeeded(); };
    s.hasPendingDrafts = [] { return !EditorDrafts::shared().pendingDrafts().isEmpty(); };
    s.offerDraftRestore = [] { EditorDrafts::shared().offerRestore(); };
    // Two functions are passed: one records a shot, the other tells whether the history already
    // holds an id, which lets shots that are already there be recognised. The captured reference
    // is to the shared store, not to a local object.
    s.recordPendingHistory = [] {
        HistoryStore& store = HistoryStore::shared();
        PendingHistory::shared().recordAll([&store](const ShotPtr& shot) { store.record(shot); },
            [&store](const QUuid& id) { return store.holds(UuidText::text(id)); });
    };
    s.showHomeSetting = [] { return AppSettings::shared().showHome(); };
    s.showHome = [](std::optional<QString> tab) { HomeWindowController::shared().show(tab); };

    // Warm-ups
    s.editorWarmup = &EditorWarmup::run;
    s.ocrWarmup = [] { OCRController::shared().warmUp(); };
    // The languages are read at the time of the warm-up, so it uses the ones in force then.
    s.recognizerWarmup = [] { TextEngine::prewarm(OCRController::accurateLanguages()); };
    s.shellWarmup = [] { ShellWarmup::shared().run(); };
    s.scheduleMemoryTrim = &MemoryTrim::schedule;
    // The completion takes an optional list, so no result at all can be told from an empty list of
    // lines.
    s.recognizeText = [](const QImage& image, const QStringList& languages, bool fast,
                          std::function<void(std::optional<QList<RecognizedLine>>)> completion) {
        TextEngine::recognize(image, languages, fast, std::move(completion));
    };
    // The flag is left unnamed because background recognition takes no such choice. It stays in
    // the signature to match recognizeText, and its value has no effect.
    s.recognizeTextInBackground = [](const QImage& image, const QStringList& languages, bool,
                                      std::function<void(std::optional<QList<RecognizedLine>>)> completion) {
        TextEngine::recognizeInBackground(image, languages, std::move(completion));
    };

    // Quit
    s.confirmQuit = &EditorWindowController::confirmQuit;
    s.finishQuitWrites = &EditorWindowController::finishQuitWrites;
    s.recordOpenEditors = &EditorWindowController::recordForTermination;
    // At the end of a launch that never used the history, opening it only to wait for its start-up
    // work (the database, its checks and sweeps) held the quit for a second and more.
    s.flushHistory = &HistoryStore::flushShared;

    // Follow-ups and shell services
    s.noteCapture = [](const QString& mode) { Growth::shared().noteCapture(mode); };
    s.noteReviewSuccess = [] { ReviewPrompt::shared().noteSuccess(); };
    s.writeTemporary = &ShotFiles::writeTemporary;
    s.uploadAndCopyLink = [](const QString& file) { Uploader::shared().uploadAndCopyLink(file); };
    s.recordHistory = [](const ShotPtr& shot) { HistoryStore::shared().record(shot); };
    // The history is keyed by the id as text, so the shot's UUID goes through the same conversion
    // as in recordPendingHistory; a different spelling of the id would not match.
    s.historyCopyFile = [](const ShotPtr& shot) {
        return HistoryStore::shared().privateCopyFile(UuidText::text(shot->id));
    };
    s.recentHistory = [] { return HistoryStore::shared().recent(); };
    s.openHistoryEntry = [](const HistoryEntry& entry) { return HistoryStore::shared().open(entry); };
    s.updateHistoryPath
        = [](const QString& id, const QString& file) { HistoryStore::shared().updatePath(id, file); };
    s.promptRename = [](const ShotPtr& shot, std::function<void(std::optional<QString>)> completion) {
        ShotFiles::promptRename(shot, std::move(completion));
    };
    // Translates the result of the file layer into the one the shell uses. Exactly one side is
    // filled: a failure carries the error and no file, a success carries the file and an empty
    // error.
    s.renameFile = [](const QString& file, const QString& newName, const RenameCommit& commit) {
        const ShotFiles::RenameResult result = ShotFiles::rename(file, newName, commit);
        return result.failed() ? RenameResult { std::nullopt, result.error }
                               : RenameResult { result.file, {} };
    };
    s.revealFile = &FileViewer::reveal;
    // The work is split over threads: the clipboard is read on the calling thread, the image is
    // decoded on a worker, and the result is delivered on the main thread. The image may be large,
    // and decoding it in place would block the caller.
    s.clipboardImage = [](std::function<void(ClipboardRead)> done) {
        const Clipboard::ImageSource source = Clipboard::readImageSource();
        if (source.isEmpty()) {
            // With no image on the clipboard the answer comes at once, before this function
            // returns, so a caller must have its state ready before calling. In the other case it
            // comes later.
            done({});
            return;
        }
        GlobalQueue::async([source, done] {
            ClipboardRead read;
            // The outcome is either an image or a reason for failure, and the two branches below
            // take one each.
            auto decoded = ImageCodec::decodeBounded(source.data, source.file, {});
            if (QImage* image = std::get_if<QImage>(&decoded)) {
                // Has to come before the move, which leaves the decoded image empty.
                read.transparent = ImageCodec::hasTransparency(*image);
                read.image = std::move(*image);
            } else {
                // Being too large is told apart from the other failures, so it can be explained to
                // the user. Any other failure leaves the flag false and the image unset.
                read.tooLarge
                    = std::get<ImageCodec::DecodeFailure>(decoded) == ImageCodec::DecodeFailure::tooLarge;
            }
            // The result is captured by value because the worker's local is gone by the time this
            // runs. Copying is cheap, as QImage shares its pixels.
            MainQueue::async([done, read] { done(read); });
        });
    };
    s.mainScreenScale = []() -> std::optional<double> {
        // There may be no screen at all, for example on a machine without a display, and then
        // there is no scale to give. On a screen scaled to 150% the ratio is typically 1.5.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
        return std::nullopt;
    };
    s.rememberPasteTarget = [] { PasteTarget::shared().remember(); };
    s.reactivatePreviousWindow = [] { return PasteTarget::shared().reactivate(); };
    s.previousWindowIsActive = [] { return PasteTarget::shared().isActive(); };
    s.sendPasteKeys = [] { PasteTarget::shared().sendPaste(); };
    s.canPaste = &ScreenPermission::canPaste;
    s.promptPastePermission = &ScreenPermission::promptAccessibility;
    // The countdown is optional, so a state without one is passed on as none and needs no special
    // number.
    s.setStatusState = [](bool active, std::optional<int> countdown) {
        StatusMenuController::shared().setState(active, countdown);
    };
    return s;
}
