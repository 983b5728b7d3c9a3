/*
 * Saves and restores the closures of the one shared Kiv hub, swaps many of them for loggers, and
 * reads or clears the toast on screen. A HubSnapshot has to exist before recordHubCalls runs or a
 * test sets closures itself, because it puts back whatever it found when it was built. The toast
 * helpers look at ToastCenter rather than the hub, so a toast sent through a recorded hub.toast
 * lands in the list and not in currentToast.
 */
#include "VantleTestSupport.h"

#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "TestSupport.h"

namespace VantleTest {

// Each member takes its type from the hub's field of the same name, so a changed signature needs
// no edit here. A new field must also go into VANTLE_HUB_FIELDS: left out there, it still compiles
// but is neither saved nor restored.
struct HubSnapshot::Saved {
    decltype(Kiv::startCapture) startCapture;
    decltype(Kiv::startTimedCapture) startTimedCapture;
    decltype(Kiv::startOCR) startOCR;
    decltype(Kiv::startScreenColorPicker) startScreenColorPicker;
    decltype(Kiv::ocrHistoryMenuItem) ocrHistoryMenuItem;
    decltype(Kiv::recentTexts) recentTexts;
    decltype(Kiv::copyRecentText) copyRecentText;
    decltype(Kiv::captureFinished) captureFinished;
    decltype(Kiv::openEditor) openEditor;
    decltype(Kiv::openFile) openFile;
    decltype(Kiv::openClipboardImage) openClipboardImage;
    decltype(Kiv::showThumbnail) showThumbnail;
    decltype(Kiv::pin) pin;
    decltype(Kiv::save) save;
    decltype(Kiv::saveAsync) saveAsync;
    decltype(Kiv::copy) copy;
    decltype(Kiv::didSave) didSave;
    decltype(Kiv::renameFile) renameFile;
    decltype(Kiv::upload) upload;
    decltype(Kiv::showSettings) showSettings;
    decltype(Kiv::showUploads) showUploads;
    decltype(Kiv::showSearch) showSearch;
    decltype(Kiv::toggleStepsRecording) toggleStepsRecording;
    decltype(Kiv::toast) toast;
    decltype(Kiv::recordHistory) recordHistory;
    decltype(Kiv::recognizeText) recognizeText;
    decltype(Kiv::detectSensitive) detectSensitive;
    decltype(Kiv::onEditorOpened) onEditorOpened;
    decltype(Kiv::onOCRCompleted) onOCRCompleted;
    decltype(Kiv::onMissingScreenPermission) onMissingScreenPermission;
    decltype(Kiv::track) track;
    decltype(Kiv::shareLink) shareLink;
    decltype(Kiv::showSharedLinks) showSharedLinks;
};

// Nothing separates the entries, so the macro passed as X must end its own statement: SAVE turns
// the first one into saved->startCapture = hub.startCapture;
#define VANTLE_HUB_FIELDS(X)                                                                                 \
    X(startCapture)                                                                                          \
    X(startTimedCapture) X(startOCR) X(startScreenColorPicker) X(ocrHistoryMenuItem) X(recentTexts)          \
        X(copyRecentText) X(captureFinished) X(openEditor) X(openFile) X(openClipboardImage)                 \
            X(showThumbnail) X(pin) X(save) X(saveAsync) X(copy) X(didSave) X(renameFile) X(upload)          \
                X(showSettings) X(showUploads) X(showSearch) X(toggleStepsRecording) X(toast)                \
                    X(recordHistory) X(recognizeText) X(detectSensitive) X(onEditorOpened) X(onOCRCompleted) \
                        X(onMissingScreenPermission) X(track) X(shareLink) X(showSharedLinks)

HubSnapshot::HubSnapshot()
    : saved(std::make_unique<Saved>())
{
    Kiv& hub = Kiv::shared();
#define SAVE(field) saved->field = hub.field;
    VANTLE_HUB_FIELDS(SAVE)
#undef SAVE
}

// Defined here because unique_ptr can only delete Saved where the type is complete. Nested
// snapshots unwind in reverse, each restoring what it saw.
HubSnapshot::~HubSnapshot()
{
    Kiv& hub = Kiv::shared();
#define RESTORE(field) hub.field = saved->field;
    VANTLE_HUB_FIELDS(RESTORE)
#undef RESTORE
}

// Closures not assigned below, such as pin, save and upload, keep what they held. The list must
// outlive the loggers, which stay in the hub until something replaces them.
void recordHubCalls(QStringList& calls)
{
    Kiv& hub = Kiv::shared();
    QStringList* log = &calls;
    // The space belongs to the action, so a capture without one logs "startCapture area" with no
    // trailing blank.
    const auto then
        = [](std::optional<ThenAction> action) { return action ? ' ' + rawValue(*action) : QString(); };
    hub.startCapture = [log, then](CaptureMode mode, std::optional<ThenAction> action) {
        *log << QStringLiteral("startCapture ") + rawValue(mode) + then(action);
    };
    hub.startTimedCapture = [log, then](int seconds, std::optional<ThenAction> action) {
        *log << QStringLiteral("startTimedCapture %1").arg(seconds) + then(action);
    };
    hub.startOCR = [log](OCRCaptureMode mode) { *log << QStringLiteral("startOCR ") + rawValue(mode); };
    hub.startScreenColorPicker = [log] { *log << QStringLiteral("startScreenColorPicker"); };
    hub.openEditor = [log](const ShotPtr&) { *log << QStringLiteral("openEditor"); };
    hub.openFile = [log](const QString& file) { *log << QStringLiteral("openFile ") + file; };
    hub.openClipboardImage = [log] { *log << QStringLiteral("openClipboardImage"); };
    hub.showThumbnail = [log](const ShotPtr&) { *log << QStringLiteral("showThumbnail"); };
    // The completion is dropped uncalled, so code waiting for the saved file hears nothing back.
    hub.saveAsync = [log](const ShotPtr&, Kiv::FileCompletion) { *log << QStringLiteral("saveAsync"); };
    hub.copy = [log](const ShotPtr&) { *log << QStringLiteral("copy"); };
    // The flag is logged as a number, "didSave 1" or "didSave 0", and the callback is never run.
    hub.didSave = [log](const ShotPtr&, bool announce, std::function<void(const QString&)>) {
        *log << QStringLiteral("didSave %1").arg(announce);
    };
    hub.showSettings = [log](std::optional<QString> page) {
        *log << QStringLiteral("showSettings ") + page.value_or(QStringLiteral("-"));
    };
    hub.showUploads = [log] { *log << QStringLiteral("showUploads"); };
    hub.showSearch = [log] { *log << QStringLiteral("showSearch"); };
    hub.showSharedLinks = [log] { *log << QStringLiteral("showSharedLinks"); };
    hub.toggleStepsRecording = [log] { *log << QStringLiteral("toggleStepsRecording"); };
    hub.recordHistory = [log](const ShotPtr&) { *log << QStringLiteral("recordHistory"); };
    hub.toast = [log](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        // Indexed by the enum's value, so order and length must match KivMood: value 3 gives
        // "error".
        static const char* const moods[] = { "ready", "capturing", "saved", "error" };
        *log << QStringLiteral("toast %1 | %2 | %3")
                    .arg(title, subtitle.value_or(QStringLiteral("-")),
                        QLatin1String(moods[static_cast<int>(mood)]));
    };
}

// Null when there is no panel or its content is not a ToastView.
ToastView* currentToastView()
{
    TestSupport::drainMainQueue();
    HUDPanel* panel = ToastCenter::shared().panel();
    return panel ? qobject_cast<ToastView*>(panel->content()) : nullptr;
}

// Returns the content by value, so it stays usable after the toast has gone.
std::optional<ToastView::Content> currentToast()
{
    if (ToastView* view = currentToastView())
        return view->content();
    return std::nullopt;
}

void dismissToast()
{
    // Lets a toast still waiting in the queue appear first; otherwise it could show up after the
    // dismissal.
    TestSupport::drainMainQueue();
    ToastCenter::shared().dismiss();
    TestSupport::drainMainQueue();
}

} // namespace VantleTest
