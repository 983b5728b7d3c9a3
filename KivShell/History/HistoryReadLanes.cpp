#include "HistoryReadLanes.h"

#include "KivShell/History/SQLiteDB.h"

#include <vector>

HistoryReadLanes::HistoryReadLanes(const QString& label)
{
    // The second lane's label keeps a distinct end, which names its thread.
    for (int index = 0; index < laneCount; ++index) {
        Lane& lane = lanes[static_cast<size_t>(index)];
        const QString end = index == 0 ? QString() : QString::number(index + 1);
        lane.queue = std::make_unique<SerialQueue>(label + end);
        lane.besideQueue = std::make_unique<SerialQueue>(label + QStringLiteral("beside") + end);
        lane.connection.beside = [&lane](std::function<bool(SQLiteDB&)> job) {
            auto answer = std::make_shared<std::promise<bool>>();
            std::future<bool> future = answer->get_future();
            lane.besideQueue->async([&lane, job = std::move(job), answer] {
                answer->set_value(lane.besideDb && job(*lane.besideDb));
            });
            return future;
        };
    }
}

HistoryReadLanes::~HistoryReadLanes()
{
    flush();
    open({});
}

void HistoryReadLanes::open(const std::function<std::unique_ptr<SQLiteDB>()>& connect)
{
    for (Lane& lane : lanes) {
        lane.queue->sync([&lane, &connect] {
            lane.connection.db = connect ? connect() : nullptr;
            lane.connection.namesReadAt.reset();
        });
        lane.besideQueue->sync([&lane, &connect] { lane.besideDb = connect ? connect() : nullptr; });
    }
}

void HistoryReadLanes::sync(const std::function<void(Connection&)>& job)
{
    Lane& lane = lanes[0];
    lane.queue->sync([&lane, &job] { job(lane.connection); });
}

void HistoryReadLanes::async(Work work, std::function<bool()> abandoned)
{
    std::vector<Work> givenUp;
    int free = -1;
    {
        std::lock_guard lock(mutex);
        // A newer job replaces the waiting ones its caller has abandoned, so that waiting never
        // piles up behind two slow lanes.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->abandoned && it->abandoned()) {
                givenUp.push_back(std::move(it->work));
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        for (int index = 0; index < laneCount && free < 0; ++index) {
            if (!lanes[static_cast<size_t>(index)].busy)
                free = index;
        }
        if (free >= 0)
            lanes[static_cast<size_t>(free)].busy = true;
        else
            waiting.push_back(Waiting { std::move(work), std::move(abandoned) });
    }
    for (Work& dropped : givenUp)
        dropped(nullptr);
    if (free >= 0)
        start(free, std::move(work));
}

void HistoryReadLanes::start(int index, Work work)
{
    Lane& lane = lanes[static_cast<size_t>(index)];
    lane.queue->async([this, index, &lane, work = std::move(work)] {
        work(&lane.connection);
        drain(index);
    });
}

// Runs the waiting jobs on the lane that came free, oldest first, then marks it free.
void HistoryReadLanes::drain(int index)
{
    Lane& lane = lanes[static_cast<size_t>(index)];
    for (;;) {
        Waiting next;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty()) {
                lane.busy = false;
                return;
            }
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        next.work(next.abandoned && next.abandoned() ? nullptr : &lane.connection);
    }
}

void HistoryReadLanes::flush()
{
    // A waiting job runs inside the task of the lane that takes it, so each lane's queue covers it.
    for (Lane& lane : lanes)
        lane.queue->flush();
}
