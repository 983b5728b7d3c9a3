/*
 * Holds the state behind the Home window and reports changes to its views through signals. It
 * reads the outside world through the replaceable functions in sources; the constructor fills the
 * empty ones before their first use, so later code calls them unchecked. The reload methods fetch
 * fresh lists and emit, while the setters emit only when the value differs. Until a tab is stored
 * as a string, reloadTexts chooses it by comparing the newest text with the newest shot, so
 * reloadShots should run before it.
 */
#include "HomeModel.h"

#include "KivKit/Kiv.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/History/TextFolding.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "Platform/Translator.h"
#include "Platform/UserDefaults.h"

#include <QPointer>
#include <QSet>

#include <limits>

namespace HomeModelLocal {

// Blanks are spaces and tabs; line breaks stay.
QString trimBlanks(const QString& text)
{
    // Narrows the range from start up to, not including, end. "  a b " gives start 2 and end 5, so
    // "a b" comes back with its inner space; an all-blank text ends with start equal to end and
    // gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        // The tab is tested by itself because Unicode counts it as a control character; the
        // category test adds wider blanks such as the no-break space.
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace HomeModelLocal

std::optional<HomeModel::Tab> HomeModel::tabFromRaw(const QString& raw)
{
    if (raw == QLatin1String("shots"))
        return Tab::shots;
    if (raw == QLatin1String("text"))
        return Tab::text;
    // An unknown string gives no tab, so the caller picks the fallback: the constructor takes
    // shots, the tab switch ignores the value.
    return std::nullopt;
}

QString HomeModel::rawValue(Tab tab)
{
    return tab == Tab::text ? QStringLiteral("text") : QStringLiteral("shots");
}

HomeModel::HomeModel()
    : HomeModel(Sources {})
{ }

HomeModel::HomeModel(Sources given, QObject* parent)
    : QObject(parent)
    , sources(std::move(given))
{
    // These defaults must be in place before the reads further down, since calling an empty
    // std::function throws.
    if (!sources.granted)
        sources.granted = &ScreenPermission::isScreenCaptureGranted;
    if (!sources.launchAtLogin)
        sources.launchAtLogin = &LaunchAtLogin::isEnabled;
    if (!sources.recentHistory)
        sources.recentHistory = [] { return HistoryStore::shared().recent(); };
    if (!sources.recentTexts) {
        // The hook is looked up at each call, so one installed on Kiv after this model was built
        // is still used; until then the list is empty.
        sources.recentTexts = [] {
            const auto read = Kiv::shared().recentTexts;
            return read ? read() : QList<RecentTextItem>();
        };
    }
    if (!sources.copyRecentText) {
        sources.copyRecentText = [](const QUuid& id) {
            const auto copy = Kiv::shared().copyRecentText;
            if (copy)
                copy(id);
        };
    }
    if (!sources.tips)
        sources.tips = [] { return HomeTip::all(Translator::shared().isAvailable()); };

    // These first reads emit nothing, as no view can be connected yet. The shot and text lists
    // stay empty until their reload methods run.
    isGranted = sources.granted();
    loginItem = sources.launchAtLogin();
    if (const std::optional<QString> stored = defaults().stringValue(tabKey))
        currentTab = tabFromRaw(*stored).value_or(Tab::shots);
    const QList<HomeTip> tips = sources.tips();
    if (!tips.isEmpty())
        currentTip = tips.first();
}

UserDefaults& HomeModel::defaults() const
{
    return sources.defaults ? *sources.defaults : UserDefaults::standard();
}

KitClock& HomeModel::clock() const
{
    return sources.clock ? *sources.clock : KitClock::system();
}

void HomeModel::setLaunchAtLogin(bool on)
{
    // Changes just the state shown; the system setting itself is not touched here.
    if (loginItem == on)
        return;
    loginItem = on;
    emit stateChanged();
}

void HomeModel::setTab(Tab tab)
{
    // Every assignment is stored, also an unchanged one: it settles the automatic choice.
    defaults().setString(tabKey, rawValue(tab));
    if (currentTab == tab)
        return;
    currentTab = tab;
    emit tabChanged();
}

void HomeModel::setQuery(const QString& query)
{
    if (filter == query)
        return;
    filter = query;
    emit queryChanged();
}

void HomeModel::refreshState()
{
    isGranted = sources.granted();
    loginItem = sources.launchAtLogin();
    // Counts every refresh, also one that finds both values as before.
    ++revisionCount;
    emit stateChanged();
}

void HomeModel::reloadShots()
{
    QList<HistoryEntry> kept;
    for (const HistoryEntry& entry : sources.recentHistory()) {
        // Entries without a thumbnail do not use up the limit: if 2 of the first 10 lack one, the
        // other 8 are all kept.
        if (!entry.thumbnailURL)
            continue;
        kept.append(entry);
        if (kept.size() == shotLimit)
            break;
    }
    shotList = kept;
    emit shotsChanged();
}

void HomeModel::reloadTexts()
{
    textList = sources.recentTexts();
    emit textsChanged();
    // A stored string means the choice is settled. The setTab call below stores one, so the
    // automatic choice does not repeat while the key stays.
    if (defaults().kind(tabKey) == UserDefaults::Kind::String)
        return;
    // Stands in for an empty list with a date in 1901, so a list with any recent entry beats it.
    // Equal dates, two empty lists included, choose shots.
    const QDateTime distantPast = QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint32>::min(), Qt::UTC);
    const QDateTime newestShot = shotList.isEmpty() ? distantPast : shotList.first().date;
    const QDateTime newestText = textList.isEmpty() ? distantPast : textList.first().date;
    setTab(newestText > newestShot ? Tab::text : Tab::shots);
}

QList<RecentTextItem> HomeModel::filteredTexts() const
{
    const QString needle = HomeModelLocal::trimBlanks(filter);
    if (needle.isEmpty())
        return textList;
    QList<RecentTextItem> kept;
    for (const RecentTextItem& item : textList) {
        if (TextFolding::contains(item.text, needle)
            || (item.appName && TextFolding::contains(*item.appName, needle)))
            kept.append(item);
    }
    return kept;
}

void HomeModel::copyAgain(const RecentTextItem& item)
{
    sources.copyRecentText(item.id);
    copied = item.id;
    emit copiedChanged();
    const QUuid id = item.id;
    // The timer may fire after the model is gone, hence the guarded pointer. The id check protects
    // a newer mark: with A copied at 0 s and B at 1 s, A's timer at 1.4 s finds B and leaves it,
    // and B is cleared at 2.4 s.
    QPointer<HomeModel> self(this);
    clock().after(copiedSeconds, [self, id] {
        if (self && self->copied == id) {
            self->copied.reset();
            emit self->copiedChanged();
        }
    });
}

void HomeModel::pickTip()
{
    // A tip tied to a text kind is left out once that kind appears among the recent texts.
    QSet<QString> kinds;
    for (const RecentTextItem& item : sources.recentTexts())
        kinds.insert(item.kind);
    QList<HomeTip> eligible;
    for (const HomeTip& tip : sources.tips()) {
        if (!tip.ocrKind || !kinds.contains(*tip.ocrKind))
            eligible.append(tip);
    }
    if (eligible.isEmpty())
        return;
    // A hand-edited counter may be negative or at the end of the range: the pick still lands on a
    // tip, and the counter starts again from 0 instead of overflowing.
    const qint64 n = defaults().integerValue(tipIndexKey).value_or(0);
    const qint64 count = eligible.size();
    // The remainder takes the sign of n in C++, so count is added before the second one. With 3
    // tips, n = 7 gives 1, and n = -1 gives -1, then 2.
    const qint64 index = ((n % count) + count) % count;
    currentTip = eligible.at(static_cast<int>(index));
    defaults().setInteger(tipIndexKey, n == std::numeric_limits<qint64>::max() ? 0 : n + 1);
    emit tipChanged();
}
