/*
 * Keeps one identifier in the settings store, so that later calls read back the same text.
 */
#include "Vantle/Growth.h"

#include "Platform/UserDefaults.h"

#include <QUuid>

namespace Growth {

QString installID(UserDefaults& defaults)
{
    const QString key = QStringLiteral("growth.install");
    const std::optional<QString> stored = defaults.stringValue(key);
    // Malformed text parses to a null UUID, so it is replaced, as is a missing value.
    if (stored && !QUuid::fromString(*stored).isNull())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    defaults.setString(key, made);
    return made;
}

QString installID()
{
    return installID(UserDefaults::standard());
}

} // namespace Growth
