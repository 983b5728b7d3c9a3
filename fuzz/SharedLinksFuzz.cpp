// Any bytes as "shared-links.json": the list loads entry by entry, and every link it keeps writes
// and reads back as the same link (one that did not would lose its delete token).
#include "FuzzSupport.h"

#include "KivKit/Files/JsonListFile.h"
#include "Vantle/Share/SharedLink.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdlib>

namespace {
Q_LOGGING_CATEGORY(lcSharedLinksFuzz, "app.vantle.fuzz.links", QtCriticalMsg)
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/shared-links.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(FuzzSupport::bytes(data, size));
    file.close();

    JsonListFile store(path, lcSharedLinksFuzz());
    QList<SharedLink> links;
    store.load([&](const QJsonValue& value) {
        const std::optional<SharedLink> link = SharedLink::fromJson(value);
        if (link)
            links.append(*link);
        return link.has_value();
    });
    for (const SharedLink& link : std::as_const(links)) {
        const QByteArray written = QJsonDocument(link.toJson()).toJson(QJsonDocument::Compact);
        const std::optional<SharedLink> again
            = SharedLink::fromJson(QJsonDocument::fromJson(written).object());
        if (!again || *again != link)
            std::abort();
        (void)link.isExpired();
    }
    return 0;
}
