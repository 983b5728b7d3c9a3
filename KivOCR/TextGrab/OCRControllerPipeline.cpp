/*
 * Turns the grabbed images into text, codes and a table, then delivers them to the clipboard, the
 * history and the panel. runPipeline() runs on the worker and touches no controller state; the
 * other steps belong to the main thread. The plain joined text may reach the clipboard through
 * copyEarly() before the slower layout work is done. showResult() then builds the session, and
 * present() compares the final text with the early one to decide whether a second copy is needed.
 * Information is extracted last, after the result has been delivered.
 */
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/TranslationRules.h"
#include "Platform/Translator.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/Shot.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/TextGrabServices.h"
#include "KivOCR/TextLayout/TextLayout.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <QDateTime>

#include <future>

namespace OCRControllerPipelineLocal {

// Truncates instead of rounding: 1.2349 seconds gives 1234.
long long milliseconds(double seconds)
{
    return static_cast<long long>(seconds * 1000.0);
}

} // namespace OCRControllerPipelineLocal

OCRController::PipelineResult OCRController::runPipeline(
    const PipelineInput& input, const Services& services, const std::function<void(const QString&)>& early)
{
    PipelineResult result;
    const RegionGrab& grab = input.grab;
    // Payloads keep the order in which they were first found, and a code seen in two regions is
    // listed once.
    const auto addPayloads = [&](const QList<TextEngine::Barcode>& codes) {
        for (const TextEngine::Barcode& code : codes)
            if (!result.payloads.contains(code.payload))
                result.payloads.append(code.payload);
    };
    if (input.recognise) {
        // One region after the other: they share the recogniser. Its codes are read meanwhile
        // (they take far less time), and what the recogniser made of a code is dropped: the
        // code's own reading is the right one.
        for (const QImage& image : grab.images) {
            // Stays invalid when there is no code reader, which is why valid() is tested before
            // get(); calling get() on an invalid future is undefined. A future from std::async
            // also waits in its destructor, so the code reading cannot outlive this turn of the
            // loop.
            std::future<QList<TextEngine::Barcode>> codes;
            if (services.barcodes)
                codes = std::async(std::launch::async, services.barcodes, image);
            // A failed recognition counts as a region without lines. It is still appended, so
            // there is one region for each image and the size checks below hold.
            const QList<RecognizedLine> lines
                = services.recognize(image, input.languages, false).value_or(QList<RecognizedLine> {});
            const QList<TextEngine::Barcode> found
                = codes.valid() ? codes.get() : QList<TextEngine::Barcode> {};
            addPayloads(found);
            result.regions.append(TextEngine::withoutCodes(lines, found));
        }
    } else if (services.barcodes) {
        for (const QImage& image : grab.images)
            addPayloads(services.barcodes(image));
    }
    const QString joined = OCRSession::joinedText(result.regions, input.joinLines, input.keepLayout);
    const bool hasText = !OCRText::trimAll(joined).isEmpty();
    // The early copy is made only when the result will open on plain text, since a table or
    // another tab may have something else to copy.
    if (input.recognise && hasText && grab.mode != OCRCaptureMode::table
        && input.lastMode == OCRResultMode::text) {
        // This text has not been through composeText(), so the Vietnamese correction is not in it
        // yet. It is kept in the result for present() to compare.
        result.earlyText = joined;
        if (early)
            early(joined);
    }
    const double layoutStart = services.now();
    if (result.regions.size() == 1)
        result.table = TextLayout::detectTable(result.regions.first());
    else
        result.table = OCRSession::tableForRegions(result.regions);
    // Refilling cells needs the very image the table was found in, so it is limited to a single
    // region with a single image.
    if (result.regions.size() == 1 && result.table && grab.images.size() == 1 && services.refillEmptyCells)
        result.table = services.refillEmptyCells(*result.table, grab.images.first(), input.languages);
    result.composed = OCRSession::composeText(result.regions, result.table, input.languages, input.joinLines,
        input.keepLayout, input.fixVietnamese);
    result.target = services.translationTarget ? services.translationTarget(result.composed.text) : QString();
    result.elapsed = services.now() - input.start;
    const double end = services.now();
    // With a start of 10.0, layoutStart of 10.5 and end of 10.75 this logs 500 ms and 250 ms. The
    // first figure also holds the wait for the pool.
    qCInfo(lcOCR, "ocr steps: recognize %lld ms, layout %lld ms, %lld chars",
        OCRControllerPipelineLocal::milliseconds(layoutStart - input.start),
        OCRControllerPipelineLocal::milliseconds(end - layoutStart),
        static_cast<long long>(result.composed.text.size()));
    // The codes are added only to the text searched for information, not to the text shown and
    // copied: text "T" with payloads "A" and "B" is searched as three lines.
    result.fullText = result.composed.text;
    if (!result.payloads.isEmpty())
        result.fullText += u'\n' + result.payloads.join(u'\n');
    return result;
}

void OCRController::copyEarly(
    const QString& text, const std::optional<QImage>& image, double scale, double start)
{
    if (services.hideScanIndicator)
        services.hideScanIndicator();
    std::optional<QByteArray> png;
    // The resolution follows the screen scale: a scale of 2 passes 144.
    if (image)
        png = ImageCodec::pngData(*image, 72.0 * scale);
    TextGrabServices& grab = grabServices();
    if (grab.putOnClipboard)
        grab.putOnClipboard(text, png);
    qCInfo(lcOCR, "ocr text on clipboard %lld ms after selection",
        OCRControllerPipelineLocal::milliseconds(services.now() - start));
}

void OCRController::showResult(const RegionGrab& grab, PipelineResult result, const QStringList& languages)
{
    // Cleared before the early returns below, so a grab that found nothing also lets the next one
    // in.
    running = false;
    if (services.hideScanIndicator)
        services.hideScanIndicator();
    const QSize pixels = grab.images.isEmpty() ? QSize(0, 0) : grab.images.first().size();
    qCInfo(lcOCR, "ocr result ready %lld ms after selection (%lldx%lld px)",
        OCRControllerPipelineLocal::milliseconds(result.elapsed), static_cast<long long>(pixels.width()),
        static_cast<long long>(pixels.height()));

    const AppSettings& settings = AppSettings::shared();
    // Shared, because the extraction at the end keeps the session alive beyond this call.
    auto session = std::make_shared<OCRSession>(services.grab);
    session->regions = result.regions;
    session->images = grab.images;
    session->scale = grab.scale;
    session->keepImage = grab.keepImage;
    session->qrPayloads = result.payloads;
    session->isQR = grab.mode == OCRCaptureMode::qr;
    session->elapsed = result.elapsed;
    session->languages = languages;
    session->detectedTable = result.table;
    session->joinLines = settings.ocrJoinLines();
    session->keepLayout = settings.ocrKeepLayout();
    session->fixVietnamese = settings.ocrFixVietnamese();
    session->tableFormat = settings.tableFormat();
    // A table grab opens on the table whatever tab was used last.
    session->mode = grab.mode == OCRCaptureMode::table
        ? OCRResultMode::table
        : TranslationRules::openingMode(settings.ocrLastMode(), Translator::shared().isAvailable());
    session->targetLanguage = result.target;
    session->text = result.composed.text;
    session->preview = result.composed.preview;
    // Stays true until setInfo() is called, as the panel can be on screen before the extraction
    // has finished.
    session->infoPending = true;

    if (session->isQR && result.payloads.isEmpty()) {
        grabServices().toast(Lang::pick(
            QStringLiteral("No QR code or barcode found"), QStringLiteral("Không thấy mã QR hay mã vạch")));
        return;
    }
    if (!session->isQR && OCRText::trimAll(session->text).isEmpty()) {
        if (result.payloads.isEmpty()) {
            grabServices().toast(
                Lang::pick(QStringLiteral("No text found"), QStringLiteral("Không thấy chữ nào")),
                Lang::pick(QStringLiteral("Try a larger area or press L to change the language."),
                    QStringLiteral("Thử vùng lớn hơn hoặc bấm L để đổi ngôn ngữ.")));
            return;
        }
        // Codes without text: delivered as a QR result.
        RegionGrab qrGrab = grab;
        // Only the copy changes its mode; the image, rectangle and context of the grab still go to
        // present().
        qrGrab.mode = OCRCaptureMode::qr;
        auto qr = std::make_shared<OCRSession>(services.grab);
        qr->images = grab.images;
        qr->scale = grab.scale;
        qr->keepImage = grab.keepImage;
        qr->qrPayloads = result.payloads;
        qr->isQR = true;
        qr->elapsed = result.elapsed;
        qr->languages = languages;
        qr->joinLines = session->joinLines;
        qr->keepLayout = session->keepLayout;
        qr->fixVietnamese = session->fixVietnamese;
        qr->tableFormat = session->tableFormat;
        qr->mode = TranslationRules::openingMode(settings.ocrLastMode(), Translator::shared().isAvailable());
        // Extracted at once, as only the payloads are searched, so this session is complete before
        // it is presented.
        qr->info
            = services.extractInfo ? services.extractInfo(result.payloads.join(u'\n')) : QList<InfoItem> {};
        qr->infoPending = false;
        present(qr, qrGrab, std::nullopt);
        return;
    }
    present(session, grab, result.earlyText);
    if (!services.extractInfo) {
        session->setInfo({});
        return;
    }
    const auto extract = services.extractInfo;
    // The closure is mutable so that the session can really be moved onward. In a const closure
    // the move would be a copy, and the worker could end up releasing the last reference.
    GlobalQueue::async([extract, session, fullText = result.fullText]() mutable {
        QList<InfoItem> items = extract(fullText);
        // The session is a main-thread object: its last reference goes there too.
        MainQueue::async(
            [session = std::move(session), items = std::move(items)] { session->setInfo(items); });
    });
}

void OCRController::present(const std::shared_ptr<OCRSession>& session, const RegionGrab& grab,
    const std::optional<QString>& earlyText)
{
    const std::optional<QString> appName = grab.context.appName;
    const int lineCount = session->lineCount();
    QPointer<OCRController> self(this);
    // Set before any copying below, because the early branch calls it directly.
    session->onCopied = [self, appName, lineCount](const QString& text, OCRHistoryKind kind) {
        if (self)
            self->recordCopy(text, kind, appName, lineCount);
    };
    std::optional<QString> copied;
    const std::optional<OCRSession::CopyContent> content = session->copyContent();
    // The early copy did not go through the session, so only its history record is made here. If
    // composing changed the text, the other branch copies the final version over the early one.
    if (earlyText && content && content->text == *earlyText) {
        session->onCopied(content->text, content->kind);
        copied = content->text;
    } else {
        copied = session->copy(true);
    }
    // A blank or missing copy is not announced as a completed grab.
    if (copied && !OCRText::trimAll(*copied).isEmpty()) {
        const auto completed
            = services.onOCRCompleted ? services.onOCRCompleted : Kiv::shared().onOCRCompleted;
        if (completed)
            completed(*copied);
    }
    if (grab.keepImage && !grab.images.isEmpty()) {
        const auto record = services.recordHistory ? services.recordHistory : Kiv::shared().recordHistory;
        if (record)
            record(std::make_shared<Shot>(grab.images.first(), grab.scale, QDateTime::currentDateTime(),
                grab.context, std::optional<QRectF>(grab.rect), std::nullopt, false));
    }
    // Receivers get a plain pointer without a share in the session. On the direct paste path the
    // panel never takes one, so the session may end soon after.
    emit delivered(session.get());
    TextGrabServices& grabbing = grabServices();
    // Pasting relies on the clipboard having been filled above, and it replaces the panel. In a
    // sandbox the panel is shown instead; an unset isSandboxed counts as not sandboxed.
    if (grab.pasteDirectly && !(grabbing.isSandboxed && grabbing.isSandboxed())) {
        OCRSession::pasteIntoFrontApp(grabbing);
        return;
    }
    panel->show(session, grab.rect);
}

void OCRController::recordCopy(
    const QString& text, OCRHistoryKind kind, const std::optional<QString>& appName, int lineCount)
{
    OCRHistoryItem item;
    // A fresh id for each copy lets the menu and removeHistoryItem() tell apart entries with the
    // same text.
    item.id = QUuid::createUuid();
    // Stored in UTC; the history menu converts it to local time for display.
    item.date = QDateTime::currentDateTimeUtc();
    item.text = text;
    item.kind = kind;
    item.appName = appName;
    item.lineCount = lineCount;
    historyStore->add(std::move(item));
}
