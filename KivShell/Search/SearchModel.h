#pragma once

#include "KivShell/History/HistoryEntry.h"

#include "KivKit/Runtime/KitClock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// How far back the search window looks.
enum class DateFilter { any, today, week, month };

namespace DateFilters {
QString rawValue(DateFilter filter);
std::optional<DateFilter> fromRaw(const QString& raw);
// The earliest date kept at `now`: local midnight for today, rolling 7 or 30 days otherwise.
std::optional<QDateTime> cutoff(DateFilter filter, const QDateTime& now);
} // namespace DateFilters

// The search window's query, filters and results. A query change searches 0.12 s after the last
// keystroke, a filter change at once; only the newest run's results are applied. Main thread.
class SearchModel : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 600;
    static constexpr double debounceSeconds = 0.12;

    struct Request {
        QString query;
        QString app;
        std::optional<QDateTime> since;
        bool annotatedOnly = false;
        int limit = 0;
    };
    // Runs a search off the main thread and completes on the main thread with the rows and the
    // application names. `superseded` may be asked from any thread: true once a newer run has
    // started, so that the work may stop early (its result would be dropped anyway).
    using Search = std::function<void(const Request&, std::function<bool()> superseded,
        std::function<void(QList<HistoryEntry>, QStringList)> completion)>;

    struct Sources {
        Search search; // empty: the shared history store
        std::function<QDateTime()> now; // empty: the current local time
        KitClock* clock = nullptr; // empty: the real clock
        bool observe = true; // search again whenever the history changes
    };

    SearchModel();
    explicit SearchModel(Sources sources, QObject* parent = nullptr);
    ~SearchModel() override;

    const QString& query() const { return text; }
    void setQuery(const QString& query);
    const QString& app() const { return appName; }
    void setApp(const QString& app);
    DateFilter date() const { return dateFilter; }
    void setDate(DateFilter date);
    bool annotatedOnly() const { return annotated; }
    void setAnnotatedOnly(bool on);

    const QList<HistoryEntry>& results() const { return rows; }
    const QStringList& apps() const { return appNames; }
    int elapsedMs() const { return elapsed; }
    int focusToken() const { return focus; }
    void bumpFocusToken();
    int runID() const { return latestRun; }

    void scheduleRun();
    void run();

    // The search through the shared history store; stops early once superseded.
    static Search historySearch();

signals:
    void queryChanged();
    void filtersChanged();
    void resultsChanged();
    void focusRequested();

private:
    void apply(QList<HistoryEntry> results, QStringList names, int run, double start);

    Sources sources;
    QString text;
    QString appName;
    DateFilter dateFilter = DateFilter::any;
    bool annotated = false;
    QList<HistoryEntry> rows;
    QStringList appNames;
    int elapsed = 0;
    int focus = 0;
    KitClock::Task work;
    int latestRun = 0;
    std::shared_ptr<std::atomic<int>> sharedRun;
};
