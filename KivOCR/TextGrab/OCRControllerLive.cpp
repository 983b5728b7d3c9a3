/*
 * Reads live text for the overlay, one image at a time with at most one more waiting. liveText()
 * moves to the main thread and either parks the request or passes it to runLive(), which reads on
 * the pool and returns through finishLiveText() to start the waiting one. liveBusy and livePending
 * are touched only on the main thread, so they need no lock.
 */
#include "KivOCR/TextGrab/OCRController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextLayout/TextLayout.h"
#include "Platform/MainQueue.h"

void OCRController::liveText(const QImage& image, LiveCompletion completion)
{
    if (!MainQueue::isMainThread()) {
        QPointer<OCRController> self(this);
        MainQueue::async([self, image, completion = std::move(completion)] {
            if (self)
                self->liveText(image, completion);
        });
        return;
    }
    // If A is being read when B and then C arrive, C replaces B and is read after A.
    if (liveBusy) {
        // Only the newest selection is worth reading next; the one waiting before it is dropped.
        livePending = LiveRequest { image, std::move(completion) };
        return;
    }
    runLive(image, std::move(completion));
}

void OCRController::runLive(const QImage& image, LiveCompletion completion)
{
    liveBusy = true;
    const QStringList languages = AppSettings::shared().ocrLanguages();
    QPointer<OCRController> self(this);
    const auto recognize = services.recognize;
    services.background([self, recognize, image, languages, completion = std::move(completion)] {
        QList<RecognizedLine> lines = recognize(image, languages, true).value_or(QList<RecognizedLine> {});
        std::optional<QString> hint;
        if (const std::optional<OCRTable> table = TextLayout::detectTable(lines))
            hint = tableHint(*table);
        MainQueue::async([self, completion, lines = std::move(lines), hint] {
            if (self)
                self->finishLiveText(completion, lines, hint);
            else if (completion)
                completion(lines, hint);
        });
    });
}

void OCRController::finishLiveText(
    const LiveCompletion& completion, QList<RecognizedLine> lines, std::optional<QString> hint)
{
    // liveBusy is still true during this call, so a request made from inside the callback is
    // parked and started just below, instead of running as a second reading beside this one.
    if (completion)
        completion(std::move(lines), std::move(hint));
    liveBusy = false;
    if (livePending) {
        LiveRequest next = std::move(*livePending);
        livePending.reset();
        runLive(next.image, std::move(next.completion));
    }
}

QString OCRController::tableHint(const OCRTable& table)
{
    // A table of 3 columns and 5 rows gives "Table detected: 3 columns × 5 rows".
    const QString columns = QString::number(table.columnCount());
    const QString rows = QString::number(table.rows.size());
    return Lang::pick(QStringLiteral("Table detected: ") + columns + QStringLiteral(" columns × ") + rows
            + QStringLiteral(" rows"),
        QStringLiteral("Nhận ra bảng ") + columns + QStringLiteral(" cột × ") + rows
            + QStringLiteral(" dòng"));
}
