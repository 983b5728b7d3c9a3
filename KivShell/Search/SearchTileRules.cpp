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
