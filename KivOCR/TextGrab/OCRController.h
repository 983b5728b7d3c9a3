#pragma once

#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/RegionGrab.h"
#include "KivKit/Shot/Shot.h"
#include "KivOCR/InfoExtractor/InfoItem.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRHistoryStore.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextLayout/OCRTable.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class ResultHUDController;
struct TextGrabServices;

// The road of a text grab, from the request to the clipboard and the result panel: asks the
// capture side for regions, runs recognition on the "app.olvenna.vantle.ocr" pool, copies the
// text as soon as it exists, keeps the recent-text history and shows the panel. It also answers
// the overlay's live-text requests and fills the hub's text recognition and sensitive scan.
// One grab at a time. Main thread (liveText may be called from any thread).
class OCRController : public QObject {
    Q_OBJECT
public:
    using RegionCompletion = std::function<void(std::optional<RegionGrab>)>;
    using LiveCompletion = std::function<void(QList<RecognizedLine>, std::optional<QString> hint)>;

    // The recogniser and what else the road calls; standard() is the real set.
    struct Services {
        // Blocking work, run off the main thread. None: recognition could not run.
        std::function<std::optional<QList<RecognizedLine>>(const QImage&, const QStringList&, bool fast)>
            recognize;
        // The codes of an image with their boxes; run beside the recogniser on every grab.
        std::function<QList<TextEngine::Barcode>(const QImage&)> barcodes;
        std::function<OCRTable(const OCRTable&, const QImage&, const QStringList&)> refillEmptyCells;
        std::function<QList<InfoItem>(const QString&)> extractInfo;
        std::function<QString(const QString& text)> translationTarget;
        // Runs work on the recognition pool.
        std::function<void(std::function<void()>)> background;
        std::function<void(const QStringList&)> prewarm;
        // Ends the live-text readings under way (they come back empty): a grab's reading begins.
        std::function<void()> stopLiveText;
        // Seconds on a monotonic scale, any thread.
        std::function<double()> now;
        std::function<void(const QRectF&)> showScanIndicator;
        std::function<void()> hideScanIndicator;
        // The hub's recordHistory and onOCRCompleted, looked up on each use when empty.
        std::function<void(const ShotPtr&)> recordHistory;
        std::function<void(const QString&)> onOCRCompleted;
        // Null: TextGrabServices::shared().
        TextGrabServices* grab = nullptr;

        static Services standard();
    };

    // Over the standard services and "ocr-history.json" in the data folder; created on first use.
    static OCRController& shared();
    OCRController(Services services, std::unique_ptr<OCRHistoryStore> store, QObject* parent = nullptr);
    ~OCRController() override;

    // The region source: the capture controller's region selection, installed by the shell.
    std::function<void(OCRCaptureMode, RegionCompletion)> selectRegion;

    OCRHistoryStore& store() { return *historyStore; }
    ResultHUDController& hud() { return *panel; }
    bool isRunning() const { return running; }

    void installHubHooks();
    void start(OCRCaptureMode mode);
    void handleGrab(const RegionGrab& grab);
    void liveText(const QImage& image, LiveCompletion completion);
    static QString tableHint(const OCRTable& table);
    // The recogniser's codes of "ocr.languages", Vietnamese and English when it is empty.
    static QStringList accurateLanguages();

    QList<OCRHistoryItem> historyItems() const { return historyStore->items; }
    QList<OCRHistoryItem> filteredHistoryItems(const QString& query) const;
    void copyHistoryItem(const OCRHistoryItem& item);
    void removeHistoryItem(const QUuid& id);
    void clearHistory();
    // The "Recent text" item with its submenu, rebuilt each time it opens; owned by the caller.
    QAction* historyMenuItem();
    void rebuildHistoryMenu(QMenu* menu);
    void closePanel();
    void warmUp();

    // --- The pipeline, exposed for the benchmarks ---
    struct PipelineInput {
        bool recognise = true;
        RegionGrab grab;
        QStringList languages;
        bool joinLines = true;
        bool keepLayout = false;
        bool fixVietnamese = true;
        OCRResultMode lastMode = OCRResultMode::text;
        double start = 0;
    };
    struct PipelineResult {
        OCRSession::Regions regions;
        QStringList payloads;
        double elapsed = 0;
        std::optional<OCRTable> table;
        OCRSession::Composed composed;
        QString target;
        std::optional<QString> earlyText;
        QString fullText;
    };
    // Runs on the calling thread; `early` receives the text for the early copy, at most once,
    // before the result is returned.
    static PipelineResult runPipeline(const PipelineInput& input, const Services& services,
        const std::function<void(const QString&)>& early);

signals:
    // The session of a delivered grab (after its copy, before the panel).
    void delivered(OCRSession* session);

private:
    TextGrabServices& grabServices() const;
    void copyEarly(const QString& text, const std::optional<QImage>& image, double scale, double start);
    void showResult(const RegionGrab& grab, PipelineResult result, const QStringList& languages);
    void present(const std::shared_ptr<OCRSession>& session, const RegionGrab& grab,
        const std::optional<QString>& earlyText);
    void recordCopy(
        const QString& text, OCRHistoryKind kind, const std::optional<QString>& appName, int lineCount);
    void runLive(const QImage& image, LiveCompletion completion);
    void finishLiveText(
        const LiveCompletion& completion, QList<RecognizedLine> lines, std::optional<QString> hint);
    void reportUnreadableHistory();

    Services services;
    std::unique_ptr<OCRHistoryStore> historyStore;
    std::unique_ptr<ResultHUDController> panel;
    bool liveBusy = false;
    struct LiveRequest {
        QImage image;
        LiveCompletion completion;
    };
    std::optional<LiveRequest> livePending;
    bool running = false;
};
