#include "X11RestackPlan.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace X11RestackPlan {

QList<quint64> placed(const QList<quint64>& before, const QList<quint64>& now, const QSet<quint64>& ours,
    const QList<quint64>& opened)
{
    QList<quint64> others;
    QHash<quint64, qsizetype> placeOfOther;
    for (const quint64 window : now) {
        if (!ours.contains(window) && !opened.contains(window)) {
            placeOfOther.insert(window, others.size());
            others.append(window);
        }
    }
    const QSet<quint64> known(before.begin(), before.end());
    qsizetype lowestNew = others.size();
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (!known.contains(others[i])) {
            lowestNew = i;
            break;
        }
    }
    // For each of ours, bottom to top: the place among the others it goes below. Another program
    // may have reordered its windows meanwhile; ours still keep their order among themselves.
    std::vector<std::pair<qsizetype, quint64>> below;
    qsizetype lowest = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!ours.contains(before[i]))
            continue;
        qsizetype place = others.size();
        for (qsizetype j = i + 1; j < before.size(); ++j) {
            if (const auto it = placeOfOther.constFind(before[j]); it != placeOfOther.constEnd()) {
                place = it.value();
                break;
            }
        }
        lowest = std::max(lowest, std::min(place, lowestNew));
        below.emplace_back(lowest, before[i]);
    }
    QList<quint64> order;
    order.reserve(others.size() + qsizetype(below.size()) + opened.size());
    auto next = below.cbegin();
    for (qsizetype i = 0; i <= others.size(); ++i) {
        for (; next != below.cend() && next->first == i; ++next)
            order.append(next->second);
        if (i < others.size())
            order.append(others[i]);
    }
    order.append(opened);
    return order;
}

QList<quint64> raises(const QList<quint64>& before, const QList<quint64>& now, const QSet<quint64>& ours,
    const QList<quint64>& opened)
{
    const QList<quint64> order = placed(before, now, ours, opened);
    QHash<quint64, qsizetype> placeNow;
    for (qsizetype i = 0; i < now.size(); ++i)
        placeNow.insert(now[i], i);
    // The windows that stay keep their order under the raised ones: the longest bottom run of
    // `order` that is on the screen in that order already.
    qsizetype kept = 0;
    qsizetype last = -1;
    for (; kept < order.size(); ++kept) {
        const auto it = placeNow.constFind(order[kept]);
        if (it == placeNow.constEnd() || it.value() < last)
            break;
        last = it.value();
    }
    return order.mid(kept);
}

} // namespace X11RestackPlan
