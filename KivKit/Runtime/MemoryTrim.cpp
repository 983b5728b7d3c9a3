#include "KivKit/Runtime/MemoryTrim.h"

#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"

#include <chrono>
#include <memory>

namespace {

// Main thread only, like schedule().
MainQueue::WorkItem pendingTrim;
MainQueue::WorkItem pendingLateTrim;
// Captures seconds apart find the memory kept warm by the one before; past this, the quiet after
// a run of captures holds none of it (a 4K screen's worth was 33 MB, kept half a minute).
double lateTrimDelay = 2.0;

using Trimmer = std::shared_ptr<const std::function<void()>>;

Trimmer& trimmer()
{
    static Trimmer current = std::make_shared<const std::function<void()>>(&MemoryRelief::release);
    return current;
}

Trimmer& lateTrimmer()
{
    static Trimmer current = std::make_shared<const std::function<void()>>(&MemoryRelief::releaseAll);
    return current;
}

// A trim on the global queue, by the trimmer of the moment.
std::function<void()> trimRun(const Trimmer& trim)
{
    return [trim] { GlobalQueue::async([trim] { (*trim)(); }); };
}

} // namespace

namespace MemoryTrim {

void schedule(double seconds)
{
    pendingLateTrim.cancel();
    scheduleQuiet(seconds);
    pendingLateTrim = MainQueue::afterSeconds(seconds + lateTrimDelay, trimRun(lateTrimmer()));
}

void scheduleQuiet(double seconds)
{
    pendingTrim.cancel();
    pendingTrim = MainQueue::afterSeconds(seconds, trimRun(trimmer()));
}

void setLateTrimDelay(double seconds)
{
    lateTrimDelay = seconds;
}

void setTrimmer(std::function<void()> trim)
{
    if (!trim) {
        trimmer() = std::make_shared<const std::function<void()>>(&MemoryRelief::release);
        lateTrimmer() = std::make_shared<const std::function<void()>>(&MemoryRelief::releaseAll);
        return;
    }
    trimmer() = std::make_shared<const std::function<void()>>(std::move(trim));
    lateTrimmer() = trimmer();
}

} // namespace MemoryTrim
