#include "KivOCR/FastReadings.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace FastReadingsLocal {

// Moves on when the readings are to stop: each compares it with the one it began under.
std::atomic<unsigned> generationNow { 0 };

// The readings under way, counted by the generation each began under.
struct UnderWay {
    std::mutex mutex;
    std::condition_variable ended;
    QHash<unsigned, int> counts;
};

UnderWay& underWay()
{
    static UnderWay* shared = new UnderWay;
    return *shared;
}

} // namespace FastReadingsLocal

using namespace FastReadingsLocal;

FastReadings::Reading::Reading()
    : generation(generationNow.load())
{
    std::lock_guard lock(underWay().mutex);
    ++underWay().counts[generation];
}

FastReadings::Reading::~Reading()
{
    {
        std::lock_guard lock(underWay().mutex);
        if (--underWay().counts[generation] <= 0)
            underWay().counts.remove(generation);
    }
    underWay().ended.notify_all();
}

TesseractReader::Stop FastReadings::Reading::stop() const
{
    return [began = generation] { return generationNow.load() != began; };
}

void FastReadings::stopAll()
{
    ++generationNow;
}

void FastReadings::waitForStopped(std::chrono::milliseconds limit)
{
    UnderWay& readings = underWay();
    std::unique_lock lock(readings.mutex);
    readings.ended.wait_for(lock, limit, [&] {
        const unsigned current = generationNow.load();
        return std::none_of(readings.counts.keyBegin(), readings.counts.keyEnd(),
            [&](unsigned generation) { return generation != current; });
    });
}
