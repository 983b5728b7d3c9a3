// Any bytes as the share service's answer: the link it describes (dates included) must keep
// through a save and a reload of the list, or the link and its delete token drop out of it.
#include "FuzzSupport.h"

#include "KivKit/Formats/InternetDate.h"
#include "Vantle/Share/SharedLink.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    // The dates alone: whatever reads must write in the same form and read back as the same instant.
    if (const std::optional<QDateTime> date = InternetDate::parse(QString::fromUtf8(bytes))) {
        const std::optional<QDateTime> again = InternetDate::parse(InternetDate::format(*date));
        if (!again || *again != *date)
            std::abort();
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QDateTime now = QDateTime(QDate(2026, 5, 17), QTime(10, 20, 30), Qt::UTC);
    const std::optional<SharedLink> link = SharedLink::fromServiceAnswer(document.object(), now);
    if (!link)
        return 0;
    const QByteArray stored = QJsonDocument(link->toJson()).toJson(QJsonDocument::Compact);
    const std::optional<SharedLink> again = SharedLink::fromJson(QJsonDocument::fromJson(stored).object());
    if (!again || *again != *link)
        std::abort();
    return 0;
}
