#pragma once

#include "KivEditor/CanvasView/EditorCanvasController.h"
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorDraftWindow.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorKeyTable.h"
#include "KivEditor/EditorWindow/EditorPromptAnswer.h"
#include "KivEditor/EditorWindow/LastRender.h"
#include "KivEditor/EditorWindow/RenderSnapshot.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CanvasView;
class EditorCanvasAccess;
class EditorWindow;
class QKeyEvent;
class QMessageBox;
class QPageSize;
class QPrinter;
class QTimer;
class SerialQueue;
class WindowBufferWarmup;

// The controller of one editor window: one window per document, built around the document's
// model and canvas; also the editor's front door (open a shot or a file, append a capture, quit)
// and the keeper of the lists every editor shares. Main thread only.
class EditorWindowController : public QObject, public EditorDraftWindow, public EditorCanvasController {
    Q_OBJECT
public:
    // The window exists but is not shown; nothing is registered.
    explicit EditorWindowController(EditorDocumentPtr document);
    ~EditorWindowController() override;

    // --- Front door ---
    // The editor that shows the shot (the same id; brought forward), or a new one.
    static EditorWindowController* openShot(const ShotPtr& shot);
    // The editor that already shows the file (brought forward), or none: an image or a package
    // is read on a worker, and its window (or the toast that says why there is none) comes later.
    static EditorWindowController* openFile(const QString& path);
    // True when an editor took the image.
    static bool appendCapture(const ShotPtr& shot);
    static EditorWindowController* present(
        const EditorDocumentPtr& document, std::optional<double> openStartedAt = std::nullopt);
    // False when the user cancelled the quit. Packages the user chose to save are written on
    // workers; finishQuitWrites waits for them.
    static bool confirmQuit();
    // Before the process ends: hides the editors and waits for the packages the quit is writing.
    // The draft of a package that could not be written stays for the next launch.
    static void finishQuitWrites();
    // The process is being ended without asking (a termination signal): every undelivered shot
    // goes to the history; edited packages keep their drafts for the restore offer.
    static void recordForTermination();

    // --- Lists every editor shares ---
    static QList<EditorWindowController*> openEditors();
    static const QList<ShotPtr>& recentShots();
    static void rememberShot(const ShotPtr& shot);
    static ShotPtr recentShot(const ShotPtr& before);
    static QPointer<EditorWindowController> appendTarget;
    // Forgets every list (tests).
    static void resetShared();

    // --- Rules, exposed for tests ---
    // A path with "." and ".." resolved and links followed (the cleaned path when it does not exist).
    static QString normalizedPath(const QString& path);
    static QSizeF contentSize(const QSizeF& shotPoints, const QRectF& visible);
    static QPointF centredOrigin(const QRectF& visible, const QSizeF& frame);

    // The resize and expand sheets of the editor's chrome; empty where the chrome is not built.
    static std::function<void(EditorWindowController&)> resizeSheet;
    static std::function<void(EditorWindowController&)> expandSheet;

    // The save prompts; replaceable so that tests answer them.
    static std::function<EditorPromptAnswer(QMessageBox&)> runPrompt;
    static std::unique_ptr<QMessageBox> makeWindowPrompt();
    static std::unique_ptr<QMessageBox> makeQuitPrompt(int count);

    // --- What other modules read ---
    EditorDocumentPtr editorDocument() const override { return document; }
    EditorModel& model() const { return *editorModel; }
    EditorCanvasAccess& canvas() const { return *canvasAccess; }
    EditorWindow* window() const { return editorWindow.get(); }
    int modelTick() const override { return editorModel->tick(); }
    std::optional<int> deliveredTick() const override { return delivered; }
    void setDeliveredTick(std::optional<int> tick) { delivered = tick; }

    // The editor's recognised lines of its base image, kept only for the current base version.
    std::optional<QList<RecognizedLine>> cachedRecognition() const
    {
        return editorModel->cachedRecognition();
    }
    void storeRecognition(const QList<RecognizedLine>& lines, int baseVersion)
    {
        editorModel->storeRecognition(lines, baseVersion);
    }
    void refitCanvas();
    void redrawCanvas();
    bool beautifyOpen() const { return editorModel->beautifyOpen(); }
    void setBeautifyOpen(bool open);
    void bringToFront();
    void applyWindowSettings();
    // The window title follows the suggested name. Not an edit: the tick stays.
    void refreshTitle();
    // A text field or the canvas's text editor has the keyboard.
    bool isTextActive() const;

    // --- Keys ---
    bool handleKeyEquivalent(QKeyEvent* event);
    void perform(EditorKeyCommand command);
    void performEscape() override;
    void zoomBy(double factor);
    void startAppendCapture();
    void undo();
    void redo();

    // --- Closing ---
    bool windowShouldClose();
    void windowWillClose();
    // What a closing or quitting editor records in the history, decided now.
    struct HistoryJob {
        RenderSnapshot snapshot;
        QUuid id;
        ShotPtr run() const;
    };
    std::optional<HistoryJob> makeHistoryJob() const;
    // Waits for the history renders of windows closed before and hands them over (quit).
    static void finishClosingJobs();

    // --- Exports ---
    RenderSnapshot makeRenderSnapshot();
    // After a quiet moment (no change of the model for idleRenderDelayMs), the document is drawn
    // full size on the export queue and kept, so that the next export finds it drawn.
    void renderWhenIdle();
    static constexpr int idleRenderDelayMs = 400;
    void exportImage(ExportPurpose purpose, std::function<void(QImage, RenderSnapshot)> completion);
    QImage renderedImage(ExportPurpose purpose);
    ShotPtr renderedShot(ExportPurpose purpose);
    void copyImage(bool toast, bool closePerSetting, bool closeNow);
    void save(std::function<void(std::optional<QString>)> completion = {});
    void saveAndClose();
    void uploadAndCopyLink();
    void copyShareLink();
    std::optional<std::pair<QString, ShotPtr>> dragFileURL(ExportPurpose purpose);
    static SerialQueue& exportQueue();
    void saveAs();
    // What Save As does with the chosen file: format 0 PNG, 1 JPEG, 2 the editable package;
    // size index 0…3 (anything else original).
    void finishSaveAs(const QString& file, int format, int sizeIndex);
    // The stored size choice of Save As, 0 when absent or out of range.
    static int storedExportSizeIndex();

    // --- Window actions ---
    void pinToScreen();
    void rename(const QString& name);
    void copyColor();
    void mergeIntoImage();
    void toggleBeautify();
    void pasteImageOnTop();
    void openPreviousShot();
    void rotateClockwise();
    void printImage();
    // Prints into a PDF file on pages of that size instead of asking for a printer.
    bool printTo(const QString& pdfFile, const QPageSize& pageSize);
    // Where the image of that size in points stands on the first page: at its size, scaled down
    // to the page's width when wider, centred across, at the top.
    static QRectF printRect(const QSizeF& imagePoints, const QSizeF& page);
    // The least size the print dialog opens at.
    static constexpr QSize printDialogSize { 560, 260 };
    void closeWindow();
    void duplicateSelection();
    void selectTool(const QString& rawValue);

    // A toast through the hub, when the hub shows toasts.
    static void toast(const QString& title, std::optional<QString> subtitle, KivMood mood);
    // Says in an error toast that the full-size render could not be made. Main thread.
    static void reportUnrendered();
    // Whether the render failed (a null image); then reports it. Main thread.
    static bool reportIfUnrendered(const QImage& image);

signals:
    void titleChanged();

private:
    // The open editors in opening order (the list owns them until their window closes) and the
    // shots shown in editors, oldest first.
    static QList<EditorWindowController*>& editorList();
    static QList<ShotPtr>& recentList();
    // Hands every undelivered shot of the open editors (and of windows closed just before) to the
    // history, now.
    static void recordOpenEditors();
    // The quit's way: every undelivered shot of the open editors is written as a package that the
    // next launch files in the history (PendingHistory); the windows closed just before are
    // handed over now.
    static void leaveOpenCapturesForHistory();
    static void openPackage(const QString& path, const QString& target, double start);
    static void openImage(const QString& path, const QString& target, double start);
    // Builds the editing canvas over the model and puts it (or the view that holds it) in the
    // window's centre.
    void hostCanvas();
    static bool paintPages(QPrinter& printer, const QImage& image, double scale);
    void writePackage(std::function<void(std::optional<EditorDocument::FileError>)> done);
    void startPackageWrite();
    // Runs `done` once no package write of this editor is running, with whether the last one worked.
    void whenPackageIdle(std::function<void(bool written)> done);
    void finishUpload(const QString& name, const QImage& checked);
    void saveImageAs(const QString& file, int format, int sizeIndex);

    EditorDocumentPtr document;
    std::unique_ptr<EditorModel> editorModel;
    // Used on the export queue only; shared with its jobs, which may outlive this editor.
    std::shared_ptr<LastRender> lastRender = std::make_shared<LastRender>();
    QTimer* idleRender = nullptr;
    std::unique_ptr<EditorWindow> editorWindow;
    // Declared after the window, whose memory its worker writes: it goes (and waits) first.
    std::unique_ptr<WindowBufferWarmup> bufferWarmup;
    // Declared after the window: it goes first, while the window that shows the canvas still exists.
    std::unique_ptr<EditorCanvasAccess> canvasAccess;
    std::optional<int> delivered;
    // The keep-above state last given to the window.
    std::optional<bool> appliedAbove;
    bool closing = false;
    bool closed = false;
    // Package writes of this editor run one at a time; a request during a write waits for one more.
    bool packageWriting = false;
    bool packageRewrite = false;
    QList<std::function<void(std::optional<EditorDocument::FileError>)>> packageWaiters;
    QList<std::function<void(bool)>> packageIdleWaiters;
    bool lastPackageWriteFailed = false;
};
