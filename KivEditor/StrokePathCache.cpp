/*
 * Keeps finished stroke paths in one mutex-guarded, process-wide map: a caller derives a key from
 * an annotation, asks for its path, and the build callback runs on a miss. The map answers lookups
 * while a queue beside it remembers insertion order for eviction; both change under the same lock.
 * Equality and hashing of keys have to agree on what counts as the same shape, down to the sign of
 * zero.
 */
#include "StrokePathCache.h"

#include <QHash>

#include <cstring>
#include <deque>
#include <mutex>

namespace StrokePathCacheLocal {

// Adding zero turns -0 into 0, so the two compare and hash alike.
inline double canonical(double value)
{
    return value + 0.0;
}

inline quint64 mix(quint64 hash, double value)
{
    const double v = canonical(value);
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // FNV-1a over the eight bytes.
    for (int i = 0; i < 8; ++i) {
        // Shifting takes the lowest byte first whatever the machine's byte order, and the unsigned
        // multiplication below wraps modulo 2^64 by definition.
        hash ^= (bits >> (8 * i)) & 0xFF;
        hash *= 1099511628211ull;
    }
    return hash;
}

struct Store {
    std::mutex lock;
    QHash<StrokePathCache::Key, QPainterPath> paths;
    std::deque<StrokePathCache::Key> order;
};

Store& store()
{
    static Store instance;
    return instance;
}

} // namespace StrokePathCacheLocal

bool StrokePathCache::Key::operator==(const Key& o) const
{
    // The points themselves are not stored in the key; pointsHash stands in for the interior ones.
    return id == o.id && kind == o.kind && count == o.count && firstX == o.firstX && firstY == o.firstY
        && lastX == o.lastX && lastY == o.lastY && param == o.param && pointScale == o.pointScale
        && width == o.width && stroke == o.stroke && seed == o.seed && pointsHash == o.pointsHash;
}

size_t qHash(const StrokePathCache::Key& key, size_t seed) noexcept
{
    using StrokePathCacheLocal::canonical;
    // Keys that compare equal must hash alike or QHash misses them, so a field added here has to
    // be compared in operator== too.
    return qHashMulti(seed, key.id, int(key.kind), key.count, canonical(key.firstX), canonical(key.firstY),
        canonical(key.lastX), canonical(key.lastY), canonical(key.param), canonical(key.pointScale),
        canonical(key.width), int(key.stroke), canonical(key.seed), key.pointsHash);
}

StrokePathCache::Key StrokePathCache::keyFor(
    const Annotation& annotation, double strokeWidth, double pointScale)
{
    Key key;
    key.id = annotation.id;
    key.kind = annotation.kind;
    key.count = int(annotation.points.size());
    // An annotation without points leaves the end coordinates at 0 and pointsHash at its starting
    // value.
    if (!annotation.points.isEmpty()) {
        key.firstX = annotation.points.first().x();
        key.firstY = annotation.points.first().y();
        key.lastX = annotation.points.last().x();
        key.lastY = annotation.points.last().y();
    }
    key.param = annotation.param;
    key.pointScale = pointScale;
    key.width = strokeWidth;
    key.stroke = annotation.stroke;
    key.seed = annotation.seed;
    quint64 hash = 14695981039346656037ull;
    for (const QPointF& point : annotation.points) {
        // Each step feeds on the hash so far, so the order of the points counts as well as their
        // values.
        hash = StrokePathCacheLocal::mix(hash, point.x());
        hash = StrokePathCacheLocal::mix(hash, point.y());
    }
    key.pointsHash = hash;
    return key;
}

QPainterPath StrokePathCache::path(const Key& key, const std::function<QPainterPath()>& build)
{
    auto& s = StrokePathCacheLocal::store();
    {
        // The hit is copied out while the lock is still held, because another thread's insert or
        // eviction could invalidate the iterator.
        std::lock_guard guard(s.lock);
        const auto found = s.paths.constFind(key);
        if (found != s.paths.constEnd())
            return *found;
    }
    // Built outside the lock: two threads may build one path at once; the later insert wins.
    QPainterPath built = build();
    std::lock_guard guard(s.lock);
    s.paths.insert(key, built);
    s.order.push_back(key);
    // Eviction by age of insertion: a hit does not refresh a key.
    while (s.order.size() > size_t(maxCount)) {
        // With maxCount at 256, pushing a 257th key drops the one at the front.
        s.paths.remove(s.order.front());
        s.order.pop_front();
    }
    return built;
}

int StrokePathCache::count()
{
    auto& s = StrokePathCacheLocal::store();
    std::lock_guard guard(s.lock);
    return int(s.paths.size());
}
