/*
 * Brings shot cards to the main-thread stack: a shot is added at once when the caller is already
 * there and queued otherwise, while closing is queued from any thread.
 */
#include "KivFloat/ThumbnailCard/ThumbnailToast.h"

#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "Platform/MainQueue.h"

namespace ThumbnailToast {

void show(const ShotPtr& shot)
{
    if (MainQueue::isMainThread()) {
        ThumbnailStack::shared().add(shot);
        return;
    }
    MainQueue::async([shot] { ThumbnailStack::shared().add(shot); });
}

void dismissAll()
{
    MainQueue::async([] { ThumbnailStack::shared().closeAll(); });
}

} // namespace ThumbnailToast
