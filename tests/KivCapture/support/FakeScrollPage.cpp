/*
 * Simulates a scrolling page by cutting a view-sized piece out of one large image at a moving
 * offset. The functions from desktop() drive it: a wheel turn sets a new target offset, a sleep
 * moves the time on, and a grab shows where the page stands at that time. No real time passes, so
 * a run gives the same events and images each time.
 */
#include "FakeScrollPage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

FakeScrollPage::FakeScrollPage(QImage page, QSize view, bool horizontal, QImage sticky)
    : page(std::move(page))
    , viewSize(view)
    , horizontal(horizontal)
    , sticky(std::move(sticky))
{ }

int FakeScrollPage::maxOffset() const
{
    // The page must be at least as long as the view, since scrollTo() uses this as the upper bound
    // of its clamp.
    return horizontal ? page.width() - viewSize.width() : page.height() - viewSize.height();
}

void FakeScrollPage::scrollTo(int target)
{
    // Read before `offset` changes: a turn in the middle of a glide starts the next one from the
    // place shown at that moment.
    glideFrom = shownOffset();
    glideStart = now;
    offset = std::clamp(target, 0, maxOffset());
}

int FakeScrollPage::shownOffset() const
{
    if (glideMs <= 0 || glideStart < 0 || now >= glideStart + glideMs)
        return offset;
    // Linear glide: from 0 to 300 over 200 ms, 50 ms after the turn gives 0.25, so 75 is shown.
    const double progress = (now - glideStart) / glideMs;
    return glideFrom + static_cast<int>(std::lround((offset - glideFrom) * progress));
}

QImage FakeScrollPage::view() const
{
    const int at = shownOffset();
    QImage image = horizontal ? page.copy(at, 0, viewSize.width(), viewSize.height())
                              : page.copy(0, at, viewSize.width(), viewSize.height());
    if (!sticky.isNull())
        QPainter(&image).drawImage(0, 0, sticky);
    return image;
}

ScrollCaptureLoop::Desktop FakeScrollPage::desktop()
{
    ScrollCaptureLoop::Desktop d;
    d.grab = [this]() -> std::optional<QImage> {
        events << QStringLiteral("grab");
        const int index = grabs++;
        if (failingGrab >= 0 && index >= failingGrab)
            return std::nullopt;
        return view();
    };
    // Clicks count from the target offset, not the shown one, so turns during a glide add up: -5
    // clicks at 60 pixels move the target 300 further.
    d.scrollWheel = [this](bool wheelHorizontal, int clicks) {
        events << QStringLiteral("wheel %1%2")
                      .arg(wheelHorizontal ? QStringLiteral("h ") : QString())
                      .arg(clicks);
        // Only the wheel of the page's own direction moves it; towards the end is negative.
        if (!ignoresWheel && wheelHorizontal == horizontal)
            scrollTo(offset - clicks * pixelsPerClick);
    };
    d.mouseMoved = [this] { events << QStringLiteral("move"); };
    d.sleep = [this](int milliseconds) {
        events << QStringLiteral("sleep %1").arg(milliseconds);
        // The time moves first, so `onTime` sees the page as it stands after the sleep.
        now += milliseconds;
        if (onTime)
            onTime(*this, now);
    };
    d.escapeHeld = [this] { return escapeDown; };
    return d;
}

ScrollCaptureLoop::Desktop FakeScrollPage::desktopHolding(const std::shared_ptr<FakeScrollPage>& page)
{
    // The plain functions hold a bare `this`; each wrapper adds a shared pointer that keeps it
    // valid.
    ScrollCaptureLoop::Desktop d = page->desktop();
    d.grab = [page, grab = d.grab] { return grab(); };
    d.scrollWheel = [page, wheel = d.scrollWheel](bool horizontal, int clicks) { wheel(horizontal, clicks); };
    d.mouseMoved = [page, moved = d.mouseMoved] { moved(); };
    d.sleep = [page, sleep = d.sleep](int milliseconds) { sleep(milliseconds); };
    d.escapeHeld = [page, held = d.escapeHeld] { return held(); };
    return d;
}
