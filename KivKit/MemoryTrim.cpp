#include "MemoryTrim.h"

#include "Platform/ImageMemory.h"
#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"

#include <chrono>
#include <memory>

namespace {

// Main thread only, like schedule().
MainQueue::WorkItem pendingTrim;
MainQueue::WorkItem pendingLateTrim;
// A moment past the warm time, so that the memory kept for the next capture has cooled by then.
double lateTrimDelay = std::chrono::duration<double>(ImageMemory::warmFor).count() + 1.0;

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
    pendingLateTrim.cancel();
    const auto run = [trim = trimmer()] { GlobalQueue::async([trim] { (*trim)(); }); };
    pendingTrim = MainQueue::afterSeconds(seconds, run);
    pendingLateTrim = MainQueue::afterSeconds(seconds + lateTrimDelay, run);
}

void setLateTrimDelay(double seconds)
{
    lateTrimDelay = seconds;
}

void setTrimmer(std::function<void()> trim)
{
    trimmer() = std::make_shared<const std::function<void()>>(std::move(trim));
}

} // namespace MemoryTrim
