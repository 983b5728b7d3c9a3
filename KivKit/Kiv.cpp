#include "Kiv.h"

Kiv& Kiv::shared()
{
    // Never released: closures stored here may be called until the very end of the process.
    static Kiv* const hub = new Kiv;
    return *hub;
}

Kiv::Kiv()
{
    startCapture = [](CaptureMode, std::optional<ThenAction>) {};
    startTimedCapture = [](int, std::optional<ThenAction>) {};
    startOCR = [](OCRCaptureMode) {};
    startScreenColorPicker = [] {};
    ocrHistoryMenuItem = []() -> QAction* { return nullptr; };
    recentTexts = [] { return QList<RecentTextItem> {}; };
    copyRecentText = [](const QUuid&) {};
    captureFinished = [](const ShotPtr&, std::optional<ThenAction>) {};
    openEditor = [](const ShotPtr&) {};
    openFile = [](const QString&) {};
    openClipboardImage = [] {};
    showThumbnail = [](const ShotPtr&) {};
    pin = [](const QImage&, double) {};
    save = [](const ShotPtr&) -> std::optional<QString> { return std::nullopt; };
    // Reads `save` at the moment of the call, so a hub whose save is filled still saves.
    saveAsync = [this](const ShotPtr& shot, FileCompletion completion) {
        const auto saveNow = save;
        const std::optional<QString> file = saveNow ? saveNow(shot) : std::nullopt;
        if (completion)
            completion(file);
    };
    copy = [](const ShotPtr&) {};
    didSave = [](const ShotPtr&, bool, std::function<void(const QString&)>) {};
    renameFile = [](const ShotPtr&, const QString&) -> std::optional<QString> { return std::nullopt; };
    // Completes with a failure rather than never: a caller waiting on the completion must not hang.
    upload = [](const QString&, std::function<void(UploadResult)> completion) {
        if (completion)
            completion(UploadResult::failure(UploadError::notConfigured()));
    };
    showSettings = [](std::optional<QString>) {};
    showUploads = [] {};
    showSearch = [] {};
    toggleStepsRecording = [] {};
    toast = [](const QString&, std::optional<QString>, KivMood) {};
    recordHistory = [](const ShotPtr&) {};
    recognizeText = [](const QImage&, std::function<void(QList<RecognizedLine>)> completion) {
        if (completion)
            completion({});
    };
    // No scanner yet: nothing was checked.
    detectSensitive = [](const QImage&, std::function<void(std::optional<QList<SensitiveHit>>)> completion) {
        if (completion)
            completion(std::nullopt);
    };
    track = [](const QString&, const QMap<QString, QString>&) {};
    shareLink = [](const ShotPtr&) {};
    showSharedLinks = [] {};
}
