// Any bytes as the recent-text list: it loads entry by entry, keeps at most its limit with every
// sensitive value masked, and what it writes reads back as the same list.
#include "FuzzSupport.h"

#include "KivOCR/SensitiveScanner/SensitiveScanner.h"
#include "KivOCR/TextGrab/OCRHistoryStore.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QString folder = FuzzSupport::scratchFolder() + QStringLiteral("/recent");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/recent-text.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(FuzzSupport::bytes(data, size));
    file.close();

    OCRHistoryStore store(path);
    if (store.items.size() > OCRHistoryStore::limit)
        std::abort();
    for (const OCRHistoryItem& item : std::as_const(store.items)) {
        if (SensitiveScanner::redact(item.text) != item.text)
            std::abort();
    }
    if (!store.save(false))
        std::abort();
    const OCRHistoryStore again(path);
    if (again.unreadableAtLoad() != 0 || again.items.size() != store.items.size())
        std::abort();
    for (qsizetype i = 0; i < store.items.size(); ++i) {
        if (!(again.items[i] == store.items[i]))
            std::abort();
    }
    return 0;
}
