// Any bytes as the steps draft's manifest ("draft.json"): what reads names only plain step
// images in the draft's own folder, with a usable scale and click, and the entries written back
// read as the same entries.
#include "FuzzSupport.h"

#include "KivPlus/Steps/StepsDraft.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const std::optional<QList<StepsDraft::Entry>> entries
        = StepsDraft::readManifest(FuzzSupport::bytes(data, size));
    if (!entries)
        return 0;
    QJsonArray list;
    for (const StepsDraft::Entry& entry : *entries) {
        if (entry.file.isEmpty() || entry.file.contains(u'/') || entry.file.contains(u'\\')
            || entry.file.startsWith(u'.') || entry.file.contains(QChar(0)))
            std::abort();
        if (!std::isfinite(entry.scale) || entry.scale <= 0)
            std::abort();
        if (entry.click && (!std::isfinite(entry.click->x()) || !std::isfinite(entry.click->y())))
            std::abort();
        list.append(StepsDraft::entryJson(entry));
    }
    const QByteArray written
        = QJsonDocument(QJsonObject { { QStringLiteral("entries"), list } }).toJson(QJsonDocument::Compact);
    const std::optional<QList<StepsDraft::Entry>> again = StepsDraft::readManifest(written);
    if (!again || again->size() != entries->size())
        std::abort();
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const StepsDraft::Entry& a = entries->at(i);
        const StepsDraft::Entry& b = again->at(i);
        if (a.file != b.file || a.scale != b.scale || a.click != b.click || a.text != b.text
            || !(a.context == b.context))
            std::abort();
    }
    return 0;
}
