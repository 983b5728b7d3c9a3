#pragma once

#include "Platform/SerialQueue.h"

#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

class SQLiteDB;

// Two read-only connections to the history, each confined to a serial queue of its own. A search
// that a newer keystroke abandoned may still be inside a step SQLite cannot interrupt (an FTS5
// prefix lookup merges every matching term before the first row); with a second connection the
// newer search starts at once beside it (WAL readers run side by side) instead of queueing behind
// it. At most two searches run: a further one waits for the first lane to come free, and a waiting
// one that is abandoned by then is given up without touching a connection. Each lane also owns a
// second connection on a queue of its own, which only that lane's job hands work to, so that a
// search can split its work in two.
class HistoryReadLanes {
public:
    struct Connection {
        std::unique_ptr<SQLiteDB> db; // none while the history is not open
        // The connection's data version when it last read the application names; none until then.
        std::optional<qint64> namesReadAt;
        // Starts `job` on the lane's second connection and returns at once; the future gives the
        // job's answer, or false when the lane has no second connection. Only for the lane's job.
        std::function<std::future<bool>(std::function<bool(SQLiteDB&)> job)> beside;
    };
    // Runs on a lane with its connection, or on the caller's thread with none when it was given up.
    using Work = std::function<void(Connection* connection)>;

    static constexpr int laneCount = 2;

    explicit HistoryReadLanes(const QString& label);
    ~HistoryReadLanes();
    HistoryReadLanes(const HistoryReadLanes&) = delete;
    HistoryReadLanes& operator=(const HistoryReadLanes&) = delete;

    // (Re)opens every lane's connection with `connect`, or closes them with an empty function.
    // Waits.
    void open(const std::function<std::unique_ptr<SQLiteDB>()>& connect);
    // Runs the job on the first lane and waits.
    void sync(const std::function<void(Connection&)>& job);
    // Runs `work` on a free lane, the first one when both are. `abandoned` (any thread) tells a
    // waiting job it may give up; an empty one never does.
    void async(Work work, std::function<bool()> abandoned = {});
    // Waits until every job started or waiting before the call has finished.
    void flush();

private:
    struct Waiting {
        Work work;
        std::function<bool()> abandoned;
    };
    struct Lane {
        std::unique_ptr<SerialQueue> queue;
        Connection connection;
        bool busy = false;
        std::unique_ptr<SerialQueue> besideQueue;
        std::unique_ptr<SQLiteDB> besideDb; // used on besideQueue only
    };

    void start(int index, Work work);
    void drain(int index);

    std::array<Lane, laneCount> lanes;
    std::mutex mutex;
    std::deque<Waiting> waiting;
};
