#pragma once

#include "KivShell/History/HistoryStore.h"

#include <QString>

#include <vector>

// The large history the search benchmarks run over: 100,000 shots of about 500 words each, drawn
// from a 30,000-word vocabulary with natural (Zipf) frequencies, one shot a minute, five
// applications. It takes a while to build, so it is kept in $VANTLE_BENCH_DIR (default: the cache
// folder's "vantle-bench") and reused by later runs.
namespace SearchHistoryData {

inline constexpr int shotCount = 100000;
inline constexpr int wordsPerShot = 500;
inline constexpr int vocabularySize = 30000;
// The date of shot i (seconds since 1970).
inline double shotDate(int i)
{
    return 1.6e9 + i * 60.0;
}

// The words, most frequent first.
const std::vector<QString>& vocabulary();
QString benchFolder();
void buildSearchHistory(const QString& folder);
// The store over the history, built on first use.
HistoryStore& store();

} // namespace SearchHistoryData
