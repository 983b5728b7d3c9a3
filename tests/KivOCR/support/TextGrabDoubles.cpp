/*
 * Stands in for the desktop around a text grab: copies, toasts, pastes and opened links are
 * recorded in members instead of being carried out. The callbacks capture `this`, so the object
 * must stay where it is and outlive whatever calls them.
 */
#include "TextGrabDoubles.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/OCRHistoryStore.h"

TextGrabDoubles::TextGrabDoubles()
{
    services.clock = &clock;
    services.putOnClipboard = [this](const QString& text, const std::optional<QByteArray>& png) {
        // Records whether there was an image, not its bytes; an empty one counts as none.
        copies.append({ text, png.has_value() && !png->isEmpty() });
    };
    services.showToast = [this](const QString& title, const std::optional<QString>& subtitle, KivMood, double,
                             const std::optional<QString>& action, std::function<void()>) {
        toasts.append({ title, subtitle, action });
    };
    services.isSandboxed = [] { return false; };
    // Read at each call, so a test can change the answer after construction.
    services.canPaste = [this] { return allowPaste; };
    services.promptPastePermission = [] {};
    services.rememberPasteTarget = [] {};
    services.reactivatePreviousWindow = [this] {
        ++reactivations;
        return true;
    };
    services.previousWindowIsActive = [this] { return targetActive; };
    services.sendPasteKeys = [this] { ++pastes; };
    services.openURL = [this](const QUrl& url) { opened.append(url.toString()); };
}

std::unique_ptr<OCRController> TextGrabDoubles::recognisingController(const QString& historyFile)
{
    AppSettings& settings = AppSettings::shared();
    // The settings are shared by the whole process, so each one is set here in case an earlier
    // test left another value.
    settings.setOcrLastMode(OCRResultMode::text);
    settings.setOcrJoinLines(true);
    settings.setOcrKeepLayout(false);
    settings.setOcrFixVietnamese(true);
    settings.setTableFormat(QStringLiteral("tsv"));
    // No languages chosen: Vietnamese and English, as on a fresh installation.
    settings.setOcrLanguages({});
    OCRController::Services real = OCRController::Services::standard();
    // The controller gets a pointer into this object, which must therefore outlive it.
    real.grab = &services;
    real.showScanIndicator = [](const QRectF&) {};
    real.hideScanIndicator = [] {};
    real.recordHistory = [](const ShotPtr&) {};
    real.onOCRCompleted = [](const QString&) {};
    // Runs the work inside the call, so it has finished when the call returns.
    real.background = [](std::function<void()> work) { work(); };
    real.prewarm = [](const QStringList&) {};
    return std::make_unique<OCRController>(real, std::make_unique<OCRHistoryStore>(historyFile));
}
