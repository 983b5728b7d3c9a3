/*
 * Carries a text grab from the region selection to a background reading and back to the main
 * thread, and serves the list of recent texts. start() obtains a region, handleGrab() freezes the
 * settings into a PipelineInput and queues runPipeline(), and the outcome returns through
 * MainQueue to copyEarly() and showResult(). The running flag goes up in handleGrab() and turns
 * further grabs away until showResult() lowers it. Queued work holds a QPointer, tested on the
 * main thread, and its own copy of the services, so the controller may be destroyed before that
 * work ends.
 */
#include "KivOCR/TextGrab/OCRController.h"
#include "Platform/Translator.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/InfoExtractor/InfoExtractor.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/ScanIndicator.h"
#include "KivOCR/TextGrab/TextGrabServices.h"
#include "KivOCR/TextGrab/TranslationRules.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QThreadPool>

OCRController::Services OCRController::Services::standard()
{
    Services s;
    s.recognize = &TextEngine::recognizeNow;
    s.barcodes = &TextEngine::readBarcodes;
    s.refillEmptyCells = &TextEngine::refillEmptyCells;
    s.extractInfo = &InfoExtractor::extract;
    s.translationTarget = [](const QString& text) { return TranslationRules::translationTarget(text); };
    s.background = [](std::function<void()> work) { TextEngine::ocrQueue().start(std::move(work)); };
    s.prewarm = &TextEngine::prepareForGrab;
    s.stopLiveText = &TextEngine::stopFastReadings;
    s.now = [] { return KitClock::system().now(); };
    s.showScanIndicator = [](const QRectF& rect) { ScanIndicator::shared().show(rect); };
    s.hideScanIndicator = [] { ScanIndicator::shared().hide(); };
    return s;
}

OCRController& OCRController::shared()
{
    // The object is created once and never deleted, so its destructor does not run among the other
    // statics at exit.
    static OCRController* controller = [] {
        const std::optional<QString> folder = AppSettings::appSupportDirectory();
        // Without a data folder the history goes to the temporary directory, so a store can be
        // built either way.
        const QString file
            = QDir(folder.value_or(QDir::tempPath())).filePath(QStringLiteral("ocr-history.json"));
        return new OCRController(Services::standard(), std::make_unique<OCRHistoryStore>(file));
    }();
    return *controller;
}

// In the initialisers the bare name services is the parameter, which has already been moved from,
// so the panel reads the member through this->. That relies on services being declared before
// panel, because members are initialised in declaration order.
OCRController::OCRController(Services services, std::unique_ptr<OCRHistoryStore> store, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , historyStore(std::move(store))
    , panel(std::make_unique<ResultHUDController>(this->services.grab))
{
    reportUnreadableHistory();
}

OCRController::~OCRController() = default;

TextGrabServices& OCRController::grabServices() const
{
    return services.grab ? *services.grab : TextGrabServices::shared();
}

QStringList OCRController::accurateLanguages()
{
    QStringList languages = AppSettings::shared().ocrLanguages();
    if (languages.isEmpty())
        languages = { QStringLiteral("vi-VN"), QStringLiteral("en-US") };
    return TextEngine::recognitionLanguages(languages, false);
}

void OCRController::reportUnreadableHistory()
{
    if (historyStore->unreadableAtLoad() == 0)
        return;
    const QString backup = historyStore->backupFile();
    // The queued toast captures the services pointer and the path by value, not the controller, so
    // it does not depend on the controller still existing. The services object itself must outlive
    // the queued call.
    TextGrabServices* grab = &grabServices();
    MainQueue::async([grab, backup] {
        grab->toast(Lang::pick(QStringLiteral("Some recent text could not be read"),
                        QStringLiteral("Không đọc được một phần chữ đã lấy gần đây")),
            Lang::pick(QStringLiteral("The rest is kept. The old file is saved as %1"),
                QStringLiteral("Phần còn lại vẫn giữ. Tệp cũ được lưu ở %1"))
                .arg(backup));
    });
}

// The hooks stored in the hub hold a copy of the services and no pointer to this controller, so
// they stay callable after it is gone. They do not look at running either: a hub request can be
// read while a grab is under way.
void OCRController::installHubHooks()
{
    Kiv& hub = Kiv::shared();
    const Services copy = services;
    hub.recognizeText = [copy](const QImage& image, std::function<void(QList<RecognizedLine>)> completion) {
        // The languages are read before the work is queued, so a settings change while it waits
        // does not affect this reading.
        const QStringList languages = accurateLanguages();
        copy.background([copy, image, languages, completion] {
            // A recogniser that could not run is reported as an empty list, so the caller cannot
            // tell it from an image without text. The sensitive scan below does keep the two
            // apart.
            QList<RecognizedLine> lines
                = copy.recognize(image, languages, false).value_or(QList<RecognizedLine> {});
            MainQueue::async([completion, lines = std::move(lines)] {
                if (completion)
                    completion(lines);
            });
        });
    };
    hub.detectSensitive
        = [](const QImage& image, std::function<void(std::optional<QList<SensitiveHit>>)> completion) {
              SensitiveScanner::scan(image, [completion](SensitiveScanner::ScanResult result) {
                  std::optional<QList<SensitiveHit>> hits;
                  // Hits are passed on only when the image was really read. Nullopt means "not
                  // known", while an empty list means "read, nothing found".
                  if (result.recognized)
                      hits = result.hits;
                  MainQueue::async([completion, hits] {
                      if (completion)
                          completion(hits);
                  });
              });
          };
}

void OCRController::start(OCRCaptureMode mode)
{
    if (!selectRegion) {
        grabServices().toast(Lang::pick(
            QStringLiteral("Text capture is not available"), QStringLiteral("Chưa dùng được chụp lấy chữ")));
        return;
    }
    panel->close();
    // A QR grab never reaches the recogniser in runPipeline(), so there is nothing to warm up for
    // it.
    if (mode != OCRCaptureMode::qr && services.prewarm)
        services.prewarm(accurateLanguages());
    // A paste at the end goes back to the window the user was in when the grab began.
    if (grabServices().rememberPasteTarget)
        grabServices().rememberPasteTarget();
    // The selection may outlast the controller, hence the guarded pointer. A selection that ends
    // without a region does nothing, and since running is set only in handleGrab(), there is no
    // state to undo.
    QPointer<OCRController> self(this);
    selectRegion(mode, [self](std::optional<RegionGrab> grab) {
        // The reading begins at once: what the capture side does after handing the region over
        // (storing it for a repeat, tidying up) need not come first.
        if (MainQueue::isMainThread()) {
            if (grab && self)
                self->handleGrab(*grab);
            return;
        }
        MainQueue::async([self, grab = std::move(grab)] {
            if (grab && self)
                self->handleGrab(*grab);
        });
    });
}

void OCRController::handleGrab(const RegionGrab& grab)
{
    // A grab that arrives during a reading is dropped, not queued.
    if (grab.images.isEmpty() || running)
        return;
    running = true;
    // The selection is made: its live text would only take the cores (and the engines) this
    // reading is about to use.
    if (livePending) {
        // The completion is moved out and the slot emptied before the call, so a live request made
        // from inside the callback is stored afresh instead of being wiped by the reset. The
        // reading already under way is not touched here: it still ends in finishLiveText(), which
        // then finds nothing waiting.
        const LiveCompletion dropped = std::move(livePending->completion);
        livePending.reset();
        if (dropped)
            dropped({}, std::nullopt);
    }
    if (services.stopLiveText)
        services.stopLiveText();
    PipelineInput input;
    // Elapsed times count from here, so they include the wait for a free worker as well as the
    // reading.
    input.start = services.now();
    input.languages = accurateLanguages();
    const AppSettings& settings = AppSettings::shared();
    input.joinLines = settings.ocrJoinLines();
    input.keepLayout = settings.ocrKeepLayout();
    input.fixVietnamese = settings.ocrFixVietnamese();
    // The tab the result will open on, which decides whether the text is copied at once.
    input.lastMode
        = TranslationRules::openingMode(settings.ocrLastMode(), Translator::shared().isAvailable());
    // When false, the pipeline reads only codes and leaves the regions empty.
    input.recognise = grab.mode != OCRCaptureMode::qr;
    input.grab = grab;
    // The indicator is taken down by copyEarly() when there is an early text, otherwise by
    // showResult().
    if (grab.mode != OCRCaptureMode::qr && services.showScanIndicator)
        services.showScanIndicator(grab.rect);
    QPointer<OCRController> self(this);
    // The worker uses this copy, never the member, because the controller can be destroyed while
    // the reading runs.
    const Services copy = services;
    // The user waits for this reading: background work holds off until it is done.
    services.background([self, copy, input, hold = ForegroundWork::hold()] {
        // Only the first region's image goes on the clipboard beside the text, and only if the
        // grab asks to keep the image.
        const std::optional<QImage> first
            = input.grab.keepImage ? std::optional<QImage>(input.grab.images.first()) : std::nullopt;
        // Capturing by reference is sound here because runPipeline() calls back before it returns.
        // The inner closure runs later, on the main thread, and therefore takes everything by
        // value.
        PipelineResult result = runPipeline(input, copy, [&](const QString& text) {
            MainQueue::async([self, text, first, scale = input.grab.scale, start = input.start] {
                if (self)
                    self->copyEarly(text, first, scale, start);
            });
        });
        // Posted after any early copy, as present() counts on the early text being on the
        // clipboard by then.
        MainQueue::async([self, grab = input.grab, result = std::move(result), languages = input.languages] {
            if (self)
                self->showResult(grab, result, languages);
        });
    });
}

// Query and items go through the same fold() before they are compared, so both sides lose the same
// distinctions. A blank query gives the whole list, matches keep the store's order, and an item
// without an app name can match by its text alone.
QList<OCRHistoryItem> OCRController::filteredHistoryItems(const QString& query) const
{
    const QString trimmed = OCRText::trimBlanks(query);
    if (trimmed.isEmpty())
        return historyStore->items;
    const QString folded = OCRText::fold(trimmed);
    QList<OCRHistoryItem> found;
    for (const OCRHistoryItem& item : historyStore->items)
        if (OCRText::fold(item.text).contains(folded)
            || (item.appName && OCRText::fold(*item.appName).contains(folded)))
            found.append(item);
    return found;
}

// Copying an old item adds no new entry, so reusing a text does not duplicate it in the history.
void OCRController::copyHistoryItem(const OCRHistoryItem& item)
{
    TextGrabServices& grab = grabServices();
    if (grab.putOnClipboard)
        grab.putOnClipboard(item.text, std::nullopt);
    const auto toast = Kiv::shared().toast;
    if (toast)
        toast(
            Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")), item.preview(), KivMood::saved);
}

void OCRController::removeHistoryItem(const QUuid& id)
{
    historyStore->items.removeIf([&](const OCRHistoryItem& item) { return item.id == id; });
    historyStore->save(true);
}

void OCRController::clearHistory()
{
    historyStore->items.clear();
    historyStore->save(true);
}

QAction* OCRController::historyMenuItem()
{
    const QString title = Lang::pick(QStringLiteral("Recent text"), QStringLiteral("Chữ đã lấy gần đây"));
    auto* action = new QAction(title);
    auto* menu = new QMenu(title);
    menu->setToolTipsVisible(true);
    action->setMenu(menu);
    // QAction::setMenu() does not take ownership, so the submenu is tied to the action's life by
    // hand. Without this it would leak when the caller deletes the action.
    QObject::connect(action, &QObject::destroyed, menu, &QObject::deleteLater);
    QPointer<OCRController> self(this);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [self, menu] {
        if (self)
            self->rebuildHistoryMenu(menu);
    });
    return action;
}

void OCRController::rebuildHistoryMenu(QMenu* menu)
{
    // Clearing deletes the rows the menu owns, and their connections with them.
    menu->clear();
    const QList<OCRHistoryItem>& items = historyStore->items;
    if (items.isEmpty()) {
        menu->addAction(
                Lang::pick(QStringLiteral("No text captured yet"), QStringLiteral("Chưa lấy chữ lần nào")))
            ->setEnabled(false);
        return;
    }
    // Dates follow the language chosen in the app, not the system's locale.
    const QLocale locale(
        Lang::shared().current() == AppLanguage::vi ? QStringLiteral("vi_VN") : QStringLiteral("en_US"));
    QPointer<OCRController> self(this);
    for (const OCRHistoryItem& item : items) {
        QAction* row = menu->addAction(item.preview());
        row->setData(item.id);
        QStringList tip;
        if (item.appName)
            tip.append(*item.appName);
        tip.append(locale.toString(item.date.toLocalTime(), QLocale::ShortFormat));
        // Keeps the tooltip bounded: of a text of 1000 characters the first 400 are shown.
        tip.append(item.text.left(400));
        row->setToolTip(tip.join(u'\n'));
        // The row remembers the id, not the item, because the list can change before the click.
        // The item is looked up again then, and if it has been removed the click does nothing.
        const QUuid id = item.id;
        QObject::connect(row, &QAction::triggered, row, [self, id] {
            if (!self)
                return;
            for (const OCRHistoryItem& found : self->historyStore->items)
                if (found.id == id) {
                    self->copyHistoryItem(found);
                    return;
                }
        });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(
        Lang::pick(QStringLiteral("Clear text history"), QStringLiteral("Xoá lịch sử lấy chữ")));
    QObject::connect(clear, &QAction::triggered, clear, [self] {
        if (self)
            self->clearHistory();
    });
}

void OCRController::closePanel()
{
    panel->close();
}

void OCRController::warmUp()
{
    if (panel->isShown())
        return;
    ResultHUDController::prewarm();
}
