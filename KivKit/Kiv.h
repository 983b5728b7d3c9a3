#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/RecentTextItem.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/SensitiveHit.h"
#include "KivKit/Shot/Shot.h"
#include "KivKit/Uploads/UploadError.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QAction;

// The switchboard through which modules reach the application's features without depending on
// the application or on each other. Every field is a replaceable closure; the hub implements
// nothing itself and starts with harmless defaults, which the launch sequence and the owning
// modules replace.
//
// Take a copy of a field before calling it (`auto save = Kiv::shared().save; save(shot);`), so that
// a running closure may replace any field, its own included. Fields are assigned on the main thread.
//
// File locations are local paths. The three hooks onEditorOpened, onOCRCompleted and
// onMissingScreenPermission may be empty: a caller that finds one empty behaves as if it had
// answered false (or calls nothing).
class Kiv {
public:
    // The one hub of the process, created with the defaults on first use and never released.
    static Kiv& shared();

    // A hub holding the defaults (the shared one is such a hub until the launch sequence fills it).
    Kiv();
    Kiv(const Kiv&) = delete;
    Kiv& operator=(const Kiv&) = delete;

    using FileCompletion = std::function<void(std::optional<QString> file)>;

    std::function<void(CaptureMode, std::optional<ThenAction>)> startCapture;
    std::function<void(int seconds, std::optional<ThenAction>)> startTimedCapture;
    std::function<void(OCRCaptureMode)> startOCR;
    std::function<void()> startScreenColorPicker;
    // The "Recent text" menu item for a menu (owned by the caller), or null.
    std::function<QAction*()> ocrHistoryMenuItem;
    std::function<QList<RecentTextItem>()> recentTexts;
    std::function<void(const QUuid&)> copyRecentText;
    std::function<void(const ShotPtr&, std::optional<ThenAction>)> captureFinished;
    std::function<void(const ShotPtr&)> openEditor;
    std::function<void(const QString& file)> openFile;
    std::function<void()> openClipboardImage;
    std::function<void(const ShotPtr&)> showThumbnail;
    std::function<void(const QImage&, double scale)> pin;
    // Saves into the save folder now: the file, or none after a failure.
    std::function<std::optional<QString>(const ShotPtr&)> save;
    std::function<void(const ShotPtr&, FileCompletion)> saveAsync;
    std::function<void(const ShotPtr&)> copy;
    std::function<void(const ShotPtr&, bool announce, std::function<void(const QString& newFile)> onRename)>
        didSave;
    std::function<std::optional<QString>(const ShotPtr&, const QString& newName)> renameFile;
    std::function<void(const QString& file, std::function<void(UploadResult)>)> upload;
    std::function<void(std::optional<QString> page)> showSettings;
    std::function<void()> showUploads;
    std::function<void()> showSearch;
    std::function<void()> toggleStepsRecording;
    std::function<void(const QString& title, std::optional<QString> subtitle, KivMood)> toast;
    std::function<void(const ShotPtr&)> recordHistory;
    std::function<void(const QImage&, std::function<void(QList<RecognizedLine>)>)> recognizeText;
    // None when the image could not be read (no recogniser, no language data): then nothing was
    // checked, which a check before upload must not take for "nothing found".
    std::function<void(const QImage&, std::function<void(std::optional<QList<SensitiveHit>>)>)>
        detectSensitive;
    std::function<bool()> onEditorOpened;
    std::function<void(const QString& text)> onOCRCompleted;
    std::function<bool()> onMissingScreenPermission;
    std::function<void(const QString& event, const QMap<QString, QString>& parameters)> track;
    std::function<void(const ShotPtr&)> shareLink;
    // Whether share links can be made now; when not, it has said why. Asked before any work for a
    // link (the sensitive-info check, the rendering) starts.
    std::function<bool()> shareLinkReady;
    std::function<void()> showSharedLinks;
};
