/*
 * Works out what a search tile offers and says, as free functions that keep no state between
 * calls. The text path runs through fittedSnippet: it flattens line breaks with snippetText,
 * locates the query's words with highlights, then shortens the text until the caller's measure
 * reports that it fits. Flattening keeps the length, so the ranges found afterwards can serve
 * directly as cut positions.
 */
#include "SearchTileRules.h"

#include "KivOCR/InfoExtractor/InfoItem.h"
#include "KivShell/History/HistoryStore.h"

#include <QUrl>

#include <algorithm>

namespace SearchTileRules {

QList<MenuItem> menuItems(const HistoryEntry& entry)
{
    QList<MenuItem> items { MenuItem::open };
    if (entry.fileURL || entry.bookmarkData) {
        items.append(MenuItem::reveal);
        items.append(MenuItem::copyImage);
    }
    if (entry.sourceURL) {
        // Strict parsing rejects a malformed address instead of repairing it; showMenu parses the
        // same way when it opens the page.
        const QUrl url(*entry.sourceURL, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && InfoItem::isOpenable(url))
            items.append(MenuItem::openSource);
    }
    items.append(MenuItem::divider);
    items.append(MenuItem::remove);
    return items;
}

QList<TextFolding::Range> highlights(const QString& snippet, const QString& query)
{
    QList<TextFolding::Range> found;
    for (const QString& token : HistoryStore::searchTokens(query)) {
        for (const TextFolding::Range& range : TextFolding::find(snippet, token)) {
            // A match counts at the start of a word: "cat" is marked in "a cat" but not in
            // "concat", where an "n" precedes it. The mark test covers decomposed accents, which
            // sit between two letters of one word.
            const bool wordStart = range.start == 0
                || !(snippet.at(range.start - 1).isLetterOrNumber() || snippet.at(range.start - 1).isMark());
            if (wordStart)
                found.append(range);
        }
    }
    std::sort(found.begin(), found.end(),
        [](const TextFolding::Range& a, const TextFolding::Range& b) { return a.start < b.start; });
    QList<TextFolding::Range> merged;
    for (const TextFolding::Range& range : found) {
        // Relies on the sort above. Ranges at 0 and 2, both of length 4, become one of length 6;
        // ranges that merely touch are joined too.
        if (!merged.isEmpty() && range.start <= merged.last().start + merged.last().length) {
            TextFolding::Range& last = merged.last();
            last.length = std::max(last.start + last.length, range.start + range.length) - last.start;
        } else {
            merged.append(range);
        }
    }
    return merged;
}

QString snippetText(const QString& snippet)
{
    QString flowing = snippet;
    for (QChar& c : flowing) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QLatin1Char('\v') || c == QLatin1Char('\f'))
            c = QLatin1Char(' ');
    }
    return flowing;
}

namespace {

bool startsWord(const QString& text, qsizetype at)
{
    return !text.at(at).isSpace() && (at == 0 || text.at(at - 1).isSpace());
}

} // namespace

QString fittedSnippet(
    const QString& snippet, const QString& query, const std::function<qsizetype(const QString&)>& held)
{
    const QString text = snippetText(snippet);
    if (held(text) >= text.size())
        return text;
    const QChar ellipsis(0x2026);
    QString shown = text;
    const QList<TextFolding::Range> marks = highlights(text, query);
    if (!marks.isEmpty()) {
        const qsizetype firstStart = marks.first().start;
        const qsizetype lastEnd = marks.last().start + marks.last().length;
        // The excerpt is centred on the matches; cut short at its end they would not show at all.
        if (held(text) < lastEnd) {
            // Takes the earliest word start that brings the last match inside, which keeps the
            // most text before it. With matches ending at 75 and 40 characters held, the cut must
            // be at 36 or later: 75 - 36 + 1 is 40, the 1 being the leading ellipsis.
            for (qsizetype cut = 1; cut <= firstStart; ++cut) {
                if (!startsWord(text, cut))
                    continue;
                shown = ellipsis + text.mid(cut);
                if (held(shown) >= lastEnd - cut + 1)
                    break;
            }
        }
    }
    if (held(shown) >= shown.size())
        return shown;
    // Cut after the last word that still leaves room for the ellipsis.
    qsizetype end = std::min(held(shown), shown.size());
    while (end > 0) {
        // Backs out of a split word: "red green" held at 7 falls back to 4 and yields "red…". The
        // result is measured again, since the ellipsis takes room too.
        while (end > 0 && !shown.at(end - 1).isSpace() && end < shown.size() && !shown.at(end).isSpace())
            --end;
        const QString candidate = shown.left(end).trimmed() + ellipsis;
        if (end > 0 && held(candidate) >= candidate.size())
            return candidate;
        --end;
    }
    // Reached when no word boundary leaves room, so the cut may split a word. The lower bound
    // matters: left() with a negative length returns the whole string.
    return shown.left(std::max<qsizetype>(held(shown) - 1, 0)) + ellipsis;
}

QString metaLine(const HistoryEntry& entry, const QString& dateText)
{
    QStringList parts;
    if (entry.appName && !entry.appName->isEmpty())
        parts.append(*entry.appName);
    if (!dateText.isEmpty())
        parts.append(dateText);
    return parts.join(QStringLiteral(" · "));
}

} // namespace SearchTileRules
