#pragma once

#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/Shot.h"
#include "KivShell/History/HistoryEntry.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ToastCenter;

// Everything the shell calls in the other modules, one entry per operation, so that the whole
// composition of the program is written in one place (ShellServices::standard) and a test can run
// the shell's own rules over doubles.
//
// standard() fills every entry whose module is part of this build. An empty entry means that
// module is not built yet: the shell skips the step that would call it, and nothing stands in for
// it. A module that lands fills its entries in standard().
struct ShellServices {
    // The composition of this build.
    static ShellServices standard();

    // --- Launch sequence, in its order ---
    // Offers the move into the applications folder; true when the moved copy is being started
    // (this launch then stops).
    std::function<bool()> moveToApplicationsIfNeeded;
    // Whether that offer would ask now; the icon docks early only when it would not.
    std::function<bool()> moveOfferDue;
    std::function<void(bool sandboxed)> setSandboxed;
    // The text-grab controller fills the hub's recognizeText and detectSensitive.
    std::function<void()> installOCRHubHooks;
    // The extra tools fill the editor's hooks and the hub's toggleStepsRecording.
    std::function<void()> installPlus;
    // The hub's ocrHistoryMenuItem, recentTexts and copyRecentText.
    std::function<void()> installRecentTextHooks;
    // The icon alone, without its menu, as soon as the launch goes on past the move offer.
    std::function<void()> dockStatusItem;
    std::function<void()> installStatusItem;
    std::function<void()> installMainMenu;
    // Registers every global shortcut (the delegate has set the handler before).
    std::function<void()> registerHotkeys;
    std::function<void()> syncLaunchAtLogin;
    std::function<void()> startUpdateChecker;
    std::function<bool()> hasPendingDrafts;
    std::function<void()> offerDraftRestore;
    // Files the captures the last quit left for the history, in the background.
    std::function<void()> recordPendingHistory;
    // Shows onboarding when it is due; whether it showed a window.
    std::function<bool()> showOnboardingIfNeeded;
    std::function<bool()> showHomeSetting;
    std::function<void(std::optional<QString> tab)> showHome;

    // --- Menu commands ---
    // Opens the settings window at a page (a page's name), or at the page shown last.
    std::function<void(std::optional<QString> page)> showSettings;
    // Asks the update checker for a check when the last one is older than the interval (seconds).
    std::function<void(double interval)> checkUpdatesIfDue;
    // Onboarding from its first step.
    std::function<void()> showTour;
    // The usage events held while the user had not decided: sent, or dropped.
    std::function<void()> flushPendingUsage;
    std::function<void()> discardPendingUsage;

    // --- Warm-ups ---
    std::function<void()> editorWarmup;
    std::function<void()> ocrWarmup;
    // Starts the text recogniser's engines for the languages the text grab and the history's
    // index read with, in the background.
    std::function<void()> recognizerWarmup;
    std::function<void()> shellWarmup;
    std::function<void(double seconds)> scheduleMemoryTrim;
    // Recognises an image's text lines (fast or accurate level) and completes on any thread; with
    // none when recognition could not run (no language data, an unreadable image).
    using RecognizeText = std::function<void(const QImage&, const QStringList& languages, bool fast,
        std::function<void(std::optional<QList<RecognizedLine>>)>)>;
    RecognizeText recognizeText;
    // The same for work nobody waits for (the history's index): always accurate, at the lowest priority
    // on one thread, pausing while the user captures, with pictures left out.
    RecognizeText recognizeTextInBackground;

    // --- Quit ---
    // Asks every open editor about unsaved work; false when the user cancelled.
    std::function<bool()> confirmQuit;
    // Waits until the history has written everything queued.
    std::function<void()> flushHistory;
    // The process ends without asking (a termination signal, a session that allows no question):
    // the open editors hand their undelivered shots to the history.
    std::function<void()> recordOpenEditors;
    // Last before the process ends: waits for the documents the quit is saving.
    std::function<void()> finishQuitWrites;

    // --- Follow-ups and shell services ---
    std::function<void(const QString& label)> noteCapture;
    std::function<void()> noteReviewSuccess;
    // Renders the shot with the saving settings into a private temporary file; completes on the main queue.
    std::function<void(const ShotPtr&, std::function<void(std::optional<QString> file)>)> writeTemporary;
    // Uploads the file with its own progress and result toasts, copying the link.
    std::function<void(const QString& file)> uploadAndCopyLink;
    std::function<void(const ShotPtr&)> recordHistory;
    // Where the history keeps the private copy of an unsaved shot.
    std::function<QString(const ShotPtr&)> historyCopyFile;
    // The newest history entries, newest first.
    std::function<QList<HistoryEntry>()> recentHistory;
    std::function<bool(const HistoryEntry&)> openHistoryEntry;
    std::function<void(const QString& id, const QString& newFile)> updateHistoryPath;
    // The rename prompt of a saved shot; completes with the new file after a rename.
    std::function<void(const ShotPtr&, std::function<void(std::optional<QString> newFile)>)> promptRename;
    // Renames a saved file in place; the new file, or the reason it failed.
    struct RenameResult {
        std::optional<QString> file;
        QString error;
    };
    // `commit` runs once the new name exists and before the old one goes, so that the history row
    // it updates never names a missing file.
    using RenameCommit = std::function<void(const QString& newFile)>;
    std::function<RenameResult(const QString& file, const QString& newName, const RenameCommit& commit)>
        renameFile;
    std::function<bool(const QString& file)> revealFile;
    // The clipboard's image, read once and decoded off the main thread within the bounds for
    // images that arrive unasked; the completion runs on the main thread.
    struct ClipboardRead {
        std::optional<QImage> image;
        bool tooLarge = false;
        // Whether the image has see-through pixels, when the reader found out on its worker: a
        // look at every pixel of a large image took tens of milliseconds on the main thread.
        std::optional<bool> transparent;
    };
    std::function<void(std::function<void(ClipboardRead)>)> clipboardImage;
    // The pixels per point of the main screen; none without a screen.
    std::function<std::optional<double>()> mainScreenScale;
    // Notes the active window (unless it is one of Vantle's) as the one a paste goes back to.
    std::function<void()> rememberPasteTarget;
    // The paste follow-up: brings back the window that was active before the capture and answers
    // whether it is active again; then sends it the paste keys (Ctrl+V).
    std::function<bool()> reactivatePreviousWindow;
    std::function<bool()> previousWindowIsActive;
    std::function<void()> sendPasteKeys;
    // Whether Vantle may send keys to other applications at all, and the way to ask for it.
    std::function<bool()> canPaste;
    std::function<void()> promptPastePermission;
    // Where the status item shows the capture state.
    std::function<void(bool active, std::optional<int> countdown)> setStatusState;
    // Toasts with buttons and the hub's toasts go here; null: ToastCenter::shared().
    ToastCenter* toasts = nullptr;
    ToastCenter& toastCenter() const;
};
