#pragma once

#include "KivShell/History/HistoryEntry.h"
#include "KivShell/History/TextFolding.h"

#include <QList>
#include <QString>

#include <functional>

// What a search result tile shows and offers, apart from how it is drawn.
namespace SearchTileRules {

enum class MenuItem { open, reveal, copyImage, openSource, divider, remove };

// The context menu of an entry, in order: reveal and copy only with a file or a bookmark, the
// source page only for an address that may be opened (http, https, mailto, tel).
QList<MenuItem> menuItems(const HistoryEntry& entry);

// The parts of a snippet to mark for a query: each of the query's search words where a word of
// the snippet starts with it, ignoring case and accents (the words the store matched). Sorted;
// overlaps merged.
QList<TextFolding::Range> highlights(const QString& snippet, const QString& query);

// A snippet as one flowing line: every line break of the stored text becomes a space, one for one,
// so that the words of two screen lines stay apart and offsets into the snippet still hold.
QString snippetText(const QString& snippet);

// The snippet as a tile shows it in its lines, where `held(text)` is how many characters of a text
// those lines hold: whole when it fits; else cut after a word with "…", once words at its start
// are dropped (with "…" in their place) where the words marked for the query would not show.
QString fittedSnippet(
    const QString& snippet, const QString& query, const std::function<qsizetype(const QString&)>& held);

// The line under the thumbnail: application and date, those present, joined by " · ".
QString metaLine(const HistoryEntry& entry, const QString& dateText);

} // namespace SearchTileRules
