#include "KivKit/Runtime/MemoryTrim.h"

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

// A trim on the global queue, by the trimmer of the moment.
std::function<void()> trimRun()
{
    return [trim = trimmer()] { GlobalQueue::async([trim] { (*trim)(); }); };
}

} // namespace

namespace MemoryTrim {

void schedule(double seconds)
{
    pendingLateTrim.cancel();
    scheduleQuiet(seconds);
    pendingLateTrim = MainQueue::afterSeconds(seconds + lateTrimDelay, trimRun());
}

void scheduleQuiet(double seconds)
{
    pendingTrim.cancel();
    pendingTrim = MainQueue::afterSeconds(seconds, trimRun());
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
