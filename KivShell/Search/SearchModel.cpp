/*
 * Turns the query and filters into numbered searches and publishes the answer of the newest one.
 * The setters store their value, signal the change and reach run(), directly or through the
 * delayed scheduleRun(). run() copies the state into a Request and hands it to sources.search with
 * a check for being superseded and a completion that leads to apply(). The run number is held
 * twice: latestRun for this object, and the atomic sharedRun for the search to poll from another
 * thread.
 */
#include "SearchModel.h"

#include "KivKit/Notifications.h"
#include "KivShell/History/HistoryStore.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>

#include <cmath>

namespace DateFilters {

QString rawValue(DateFilter filter)
{
    switch (filter) {
    case DateFilter::any:
        return QStringLiteral("any");
    case DateFilter::today:
        return QStringLiteral("today");
    case DateFilter::week:
        return QStringLiteral("week");
    case DateFilter::month:
        return QStringLiteral("month");
    }
    return QStringLiteral("any");
}

// Tries each filter through rawValue(), so the spellings live in one place; a new filter must also
// join this list. The match is exact: "Week" gives none.
std::optional<DateFilter> fromRaw(const QString& raw)
{
    for (const DateFilter filter :
        { DateFilter::any, DateFilter::today, DateFilter::week, DateFilter::month }) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

std::optional<QDateTime> cutoff(DateFilter filter, const QDateTime& now)
{
    switch (filter) {
    case DateFilter::any:
        return std::nullopt;
    case DateFilter::today:
        // Converted to local time first, since a UTC `now` may fall on another date: 15:30 local
        // on 10 May gives the start of 10 May.
        return now.toLocalTime().date().startOfDay(Qt::LocalTime);
    case DateFilter::week:
        // 7 × 86400 elapsed seconds, not calendar days, so the local hour can shift across a clock
        // change.
        return now.addSecs(-604800);
    case DateFilter::month:
        return now.addSecs(-2592000);
    }
    return std::nullopt;
}

} // namespace DateFilters

SearchModel::SearchModel()
    : SearchModel(Sources {})
{ }

SearchModel::SearchModel(Sources given, QObject* parent)
    : QObject(parent)
    , sources(std::move(given))
    , sharedRun(std::make_shared<std::atomic<int>>(0))
{
    if (!sources.search)
        sources.search = historySearch();
    if (!sources.now)
        sources.now = [] { return QDateTime::currentDateTime(); };
    if (sources.observe) {
        NotificationCenter::defaultCenter().observe(
            KivShellHistoryDidChange, this, [this](const QVariant&) { run(); });
    }
}

SearchModel::~SearchModel()
{
    // Only the delayed run is cancelled; a search already under way ends at the null QPointer in
    // its completion.
    work.cancel();
}

void SearchModel::setQuery(const QString& query)
{
    text = query;
    emit queryChanged();
    scheduleRun();
}

void SearchModel::setApp(const QString& app)
{
    appName = app;
    emit filtersChanged();
    run();
}

void SearchModel::setDate(DateFilter date)
{
    dateFilter = date;
    emit filtersChanged();
    run();
}

void SearchModel::setAnnotatedOnly(bool on)
{
    annotated = on;
    emit filtersChanged();
    run();
}

void SearchModel::bumpFocusToken()
{
    ++focus;
    emit focusRequested();
}

void SearchModel::scheduleRun()
{
    // Each call restarts the wait: changes at 0, 0.05 and 0.10 s give one run at 0.22 s.
    work.cancel();
    QPointer<SearchModel> self(this);
    KitClock& clock = sources.clock ? *sources.clock : KitClock::system();
    work = clock.after(debounceSeconds, [self] {
        if (self)
            self->run();
    });
}

void SearchModel::run()
{
    const int number = ++latestRun;
    // Stored before the new search starts, so an older one still working sees a different number
    // and can stop.
    sharedRun->store(number);
    KitClock& clock = sources.clock ? *sources.clock : KitClock::system();
    const double start = clock.now();
    Request request;
    request.query = text;
    request.app = appName;
    request.since = DateFilters::cutoff(dateFilter, sources.now());
    request.annotatedOnly = annotated;
    request.limit = limit;
    // Shared ownership keeps the counter valid for a search that outlives the model.
    const std::shared_ptr<std::atomic<int>> latest = sharedRun;
    QPointer<SearchModel> self(this);
    sources.search(
        request, [latest, number] { return latest->load() != number; },
        [self, number, start](QList<HistoryEntry> results, QStringList names) {
            if (self)
                self->apply(std::move(results), std::move(names), number, start);
        });
}

void SearchModel::apply(QList<HistoryEntry> results, QStringList names, int run, double start)
{
    // Stopping early is optional for a search, so a late answer can still arrive: run 3 finishing
    // after run 4 began is dropped here.
    if (run != latestRun)
        return;
    KitClock& clock = sources.clock ? *sources.clock : KitClock::system();
    rows = std::move(results);
    elapsed = static_cast<int>(std::floor((clock.now() - start) * 1000.0));
    appNames = std::move(names);
    emit resultsChanged();
}

SearchModel::Search SearchModel::historySearch()
{
    return [](const Request& request, std::function<bool()> superseded,
               std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        HistoryStore& store = HistoryStore::shared();
        // The application names are read when the entries arrive, not when the search starts.
        store.search(
            request.query, request.app, request.since, request.annotatedOnly, request.limit,
            [&store, completion](
                QList<HistoryEntry> entries) { completion(std::move(entries), store.appNames()); },
            std::move(superseded));
    };
}
