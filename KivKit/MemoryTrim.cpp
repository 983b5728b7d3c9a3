#include "MemoryTrim.h"

#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"

#include <memory>

namespace {

// Main thread only, like schedule().
MainQueue::WorkItem pendingTrim;

std::shared_ptr<const std::function<void()>>& trimmer()
{
    static std::shared_ptr<const std::function<void()>> current
        = std::make_shared<const std::function<void()>>(&MemoryRelief::release);
    return current;
}

} // namespace

namespace MemoryTrim {

void schedule(double seconds)
{
    pendingTrim.cancel();
    pendingTrim
        = MainQueue::afterSeconds(seconds, [trim = trimmer()] { GlobalQueue::async([trim] { (*trim)(); }); });
}

void setTrimmer(std::function<void()> trim)
{
    trimmer() = std::make_shared<const std::function<void()>>(std::move(trim));
}

} // namespace MemoryTrim
