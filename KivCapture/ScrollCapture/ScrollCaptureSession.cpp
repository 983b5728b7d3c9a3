// Starting and finishing a scrolling capture on the main thread, and the hops from its capture task.
#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"

#include "KivCapture/RectText.h"
#include "KivKit/Language/Lang.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <algorithm>

namespace ScrollCaptureSessionLocal {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

// Runs `work` with the session on the main thread, unless the session is gone by then.
void onMain(const std::weak_ptr<ScrollCaptureSession>& weak, std::function<void(ScrollCaptureSession&)> work)
{
    MainQueue::async([weak, work = std::move(work)] {
        // The weak pointer is locked only when the work runs, so a waiting report does not prolong
        // the session's life. Once locked, the session stays alive until the work returns.
        if (const std::shared_ptr<ScrollCaptureSession> session = weak.lock())
            work(*session);
    });
}

} // namespace ScrollCaptureSessionLocal

ScrollCaptureSession::ScrollCaptureSession(ScreenTarget target, QRectF rect, bool reverse, bool horizontal,
    QColor accent, Completion completion, Services services)
    : target(std::move(target))
    , rect(rect)
    , reverse(reverse)
    , horizontal(horizontal)
    , accent(accent)
    , completion(std::move(completion))
    , services(std::move(services))
{ }

// The loop shares ownership of the flag, so it can still read it after the session is gone. The
// windows are closed here only if finish() has not done so. closeWindows must not ask for a shared
// pointer to the session at this point, because none can be made during destruction.
ScrollCaptureSession::~ScrollCaptureSession()
{
    // A session dropped before its end: the task stops at its next pass and reports to no one.
    stopFlag->set();
    if (!finished && services.closeWindows)
        services.closeWindows(*this);
}

// Clamps while the value is still 64 bits wide, so a huge setting cannot overflow the int: 500
// becomes 1000 and 5,000,000,000 becomes 200,000.
int ScrollCaptureSession::limitFor(qint64 setting)
{
    return static_cast<int>(std::min<qint64>(std::max<qint64>(setting, 1000), 200000));
}

QRectF ScrollCaptureSession::globalRect() const
{
    // `rect` is relative to its display. On a display whose top-left corner is at (1920, 0), a
    // rectangle at (100, 50) lies at (2020, 50) on the desktop.
    return rect.translated(target.cgFrame.topLeft());
}

QPointF ScrollCaptureSession::centre() const
{
    return globalRect().center();
}

// The session must already be owned by a shared pointer; otherwise the weak pointers made here and
// in startTask are empty, and both Stop and the reports do nothing. The model is filled before the
// windows open, so they can show the right limit and mode from the start.
void ScrollCaptureSession::start()
{
    const int limit = limitFor(services.limitSetting ? services.limitSetting() : 20000);
    model->setLimitPx(limit);
    model->setReverse(reverse);
    const std::weak_ptr<ScrollCaptureSession> weak = weak_from_this();
    // The model belongs to the session's own state, so a strong pointer in this callback could
    // keep the session alive through itself.
    model->stop = [weak] {
        if (const std::shared_ptr<ScrollCaptureSession> session = weak.lock())
            session->stopFlag->set();
    };
    // A missing service counts as no permission, which leaves the scrolling to the user.
    const bool autoScroll = services.canPostEvents && services.canPostEvents();
    qCInfo(lcCapture, "scroll start: auto %s rect %s scale %f horizontal %s reverse %s",
        ScrollCaptureSessionLocal::yesNo(autoScroll), qPrintable(RectText::format(rect)), target.scale,
        ScrollCaptureSessionLocal::yesNo(horizontal), ScrollCaptureSessionLocal::yesNo(reverse));
    model->setManual(!autoScroll);
    if (services.showWindows)
        services.showWindows(*this);

    const bool sandboxed = services.isSandboxed && services.isSandboxed();
    // The hint offers a way to the settings, and is left out when running sandboxed; manual
    // capture starts all the same.
    if (!autoScroll && !sandboxed && services.showToast) {
        services.showToast(
            Lang::pick(QStringLiteral("Scroll the page yourself — or allow input to other "
                                      "windows for auto scrolling"),
                QStringLiteral("Hãy tự cuộn trang — hoặc cho phép gửi thao tác tới cửa sổ khác để "
                               "Vantle tự cuộn")),
            std::nullopt, KivMood::error, 6, Lang::pick(QStringLiteral("Allow"), QStringLiteral("Cho phép")),
            services.openAccessibilitySettings);
    }
    // Asked for before the task starts, so that the pointer is over the region when the first
    // wheel clicks are sent.
    if (autoScroll && services.warpPointer)
        services.warpPointer(centre());
    startTask(autoScroll, limit);
}

// Hands the task everything by value or through shared pointers. The loop never holds the session
// itself: its reports carry weak pointers and do their work on the main thread, where the model
// and the toasts are used.
void ScrollCaptureSession::startTask(bool autoScroll, int limit)
{
    using ScrollCaptureSessionLocal::onMain;
    ScrollCaptureLoop::Setup setup;
    setup.horizontal = horizontal;
    setup.reverse = reverse;
    setup.autoScroll = autoScroll;
    setup.limitPx = limit;
    setup.region = rect.size();
    setup.scale = target.scale;

    const std::weak_ptr<ScrollCaptureSession> weak = weak_from_this();
    ScrollCaptureLoop::Reports reports;
    reports.limit = [weak](int value) {
        // Replaces the requested limit with the one the stitcher actually works to.
        onMain(weak, [value](ScrollCaptureSession& session) { session.model->setLimitPx(value); });
    };
    reports.progress = [weak](const ScrollCaptureLoop::Progress& progress) {
        // Copies the progress, because the reference is valid only during the call while this work
        // runs later.
        onMain(weak, [progress](ScrollCaptureSession& session) {
            session.model->setHeightPx(progress.heightPx);
            session.model->setManual(progress.manual);
            session.model->setUnplaced(progress.unplaced);
        });
    };
    reports.switchedToManual = [weak] { onMain(weak, [](ScrollCaptureSession& s) { s.showManualToast(); }); };
    reports.alreadyAtEnd = [weak] { onMain(weak, [](ScrollCaptureSession& s) { s.showEndOfPageToast(); }); };
    reports.cutShort = [weak] { onMain(weak, [](ScrollCaptureSession& s) { s.showCutShortToast(); }); };
    reports.finished = [weak](std::optional<QImage> image, bool reachedLimit) {
        // The image is captured by value until the main thread gets to it. Copying a QImage shares
        // its pixels, so passing it on to finish() does not duplicate the bitmap.
        onMain(weak, [image = std::move(image), reachedLimit](ScrollCaptureSession& session) {
            session.finish(image, reachedLimit);
        });
    };

    ScrollCaptureLoop::Desktop desktop = services.desktop
        ? services.desktop(services.engine, target, rect, centre())
        : ScrollCaptureLoop::Desktop {};
    // Sharing the stop flag lets the main thread end the loop without touching the loop object.
    auto loop = std::make_shared<ScrollCaptureLoop>(setup, std::move(desktop), std::move(reports), stopFlag);
    // The closure holds the loop's shared pointer, which keeps the loop alive for as long as the
    // task runs.
    services.runTask([loop] { loop->run(); });
}

// Only informs the user; the capture goes on in manual mode. The advice depends on the direction,
// since an upward capture gets stuck at the top of a page and a downward one at the bottom.
void ScrollCaptureSession::showManualToast()
{
    if (!services.toast)
        return;
    services.toast(
        Lang::pick(QStringLiteral("The page did not move — scroll it yourself, press Esc when done"),
            QStringLiteral("Trang không cuộn thêm được — hãy tự cuộn bằng chuột, xong bấm Esc")),
        reverse ? Lang::pick(
            QStringLiteral("If you are at the top already, scroll down to where you want to start "
                           "and capture again."),
            QStringLiteral("Nếu đang ở đầu trang, hãy cuộn xuống chỗ muốn bắt đầu rồi chụp lại."))
                : Lang::pick(
                    QStringLiteral("If you are at the bottom (e.g. a chat), scroll up to where you want to "
                                   "start, or use Scrolling capture upwards."),
                    QStringLiteral("Nếu đang ở cuối trang (ví dụ khung chat), hãy cuộn lên chỗ muốn bắt đầu, "
                                   "hoặc dùng Chụp cuộn lên trên.")),
        KivMood::error);
}

// Follows a successful end probe. For an upward capture the end is the top of the page, hence the
// opposite advice. The loop still reports its finish afterwards, so the first frame is delivered
// as the image.
void ScrollCaptureSession::showEndOfPageToast()
{
    if (!services.toast)
        return;
    services.toast(
        Lang::pick(QStringLiteral("Already at the end of the page"), QStringLiteral("Trang đã ở cuối")),
        reverse
            ? Lang::pick(QStringLiteral("Scroll down to where you want to start, or use the normal Scrolling "
                                        "capture."),
                QStringLiteral("Hãy cuộn xuống chỗ muốn bắt đầu, hoặc dùng Chụp cuộn thường."))
            : Lang::pick(
                QStringLiteral("Scroll up to where you want to start, or use Scrolling capture upwards "
                               "for chats."),
                QStringLiteral(
                    "Hãy cuộn lên chỗ muốn bắt đầu, hoặc dùng Chụp cuộn lên trên cho khung chat.")),
        KivMood::error);
}

// A warning alongside the result: the loop sends it before `finished`, and the image still arrives
// without the part that could not be placed.
void ScrollCaptureSession::showCutShortToast()
{
    if (!services.toast)
        return;
    services.toast(Lang::pick(QStringLiteral("The end of the page was not captured"),
                       QStringLiteral("Phần cuối trang chưa được chụp")),
        Lang::pick(
            QStringLiteral("The page was scrolled too fast at the end. Scroll more slowly so that each "
                           "view overlaps the last."),
            QStringLiteral(
                "Trang bị cuộn quá nhanh ở đoạn cuối. Hãy cuộn chậm hơn để mỗi lần cuộn còn chồng lên "
                "phần trước.")),
        KivMood::error);
}

// Must run on the main thread while a shared pointer owns the session; onMain provides both. The
// windows close before the completion runs, so they are dismissed by the time the caller receives
// the image.
void ScrollCaptureSession::finish(std::optional<QImage> image, bool reachedLimit)
{
    if (finished)
        return;
    // Set before any service is called, so a nested call returns at once and the destructor does
    // not close the windows a second time.
    finished = true;
    // The completion may release this session.
    const std::shared_ptr<ScrollCaptureSession> keep = shared_from_this();
    if (services.closeWindows)
        services.closeWindows(*this);
    // Without an image there is nothing to call shortened, so the limit goes unmentioned.
    if (image && reachedLimit && services.toast) {
        services.toast(Lang::pick(QStringLiteral("Reached scrolling height limit"),
                           QStringLiteral("Đã đạt giới hạn chiều dài cuộn")),
            Lang::pick(QStringLiteral("Returned stitched capture up to the safe memory limit."),
                QStringLiteral("Đã trả về ảnh ghép tới mức giới hạn bộ nhớ an toàn.")),
            KivMood::saved);
    }
    // The member is emptied before the call, so the completion cannot run twice, and whatever it
    // captured is released once it returns. A missing image is passed on too, which tells the
    // caller that the capture produced nothing.
    if (Completion done = std::exchange(completion, {}))
        done(std::move(image));
}
