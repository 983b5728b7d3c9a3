// Any bytes as "uploads.json": the list loads entry by entry, and every record it keeps writes and
// reads back as the same record (a record that did not survive a save would drop its link).
#include "FuzzSupport.h"

#include "KivKit/Files/JsonListFile.h"
#include "KivShell/Uploads/UploadRecord.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdlib>

namespace {
Q_LOGGING_CATEGORY(lcUploadsFuzz, "app.vantle.fuzz.uploads", QtCriticalMsg)
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/uploads.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(FuzzSupport::bytes(data, size));
    file.close();

    JsonListFile store(path, lcUploadsFuzz());
    QList<UploadRecord> records;
    store.load([&](const QJsonValue& value) {
        const std::optional<UploadRecord> record = UploadRecord::fromJson(value);
        if (record)
            records.append(*record);
        return record.has_value();
    });
    for (const UploadRecord& record : std::as_const(records)) {
        const QByteArray written = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
        const std::optional<UploadRecord> again
            = UploadRecord::fromJson(QJsonDocument::fromJson(written).object());
        if (!again || *again != record)
            std::abort();
    }
    return 0;
}
