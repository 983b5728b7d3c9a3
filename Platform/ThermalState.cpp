/*
 * Tells whether the machine is hot by comparing each thermal zone's temperature with that zone's
 * own trip points. The files are read afresh on each call, no state is kept, and the first limit
 * reached ends the search.
 */
#include "ThermalState.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace ThermalStateLocal {

QByteArray attribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the newline that ends such a file, without which the comparisons of the
    // trip type would fail. An unreadable file gives an empty array, which number() turns into
    // none.
    return file.read(64).trimmed();
}

std::optional<long long> number(const QString& path)
{
    bool ok = false;
    const long long value = attribute(path).toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

} // namespace ThermalStateLocal

namespace ThermalState {

bool seriousOrCritical(const QString& folder)
{
    using namespace ThermalStateLocal;
    const QDir zones(folder);
    for (const QString& name : zones.entryList(
             { QStringLiteral("thermal_zone*") }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString zone = zones.filePath(name) + QLatin1Char('/');
        // A zone whose sensor cannot be read (a device asleep answers with an error) is not hot.
        const std::optional<long long> temperature = number(zone + QStringLiteral("temp"));
        if (!temperature)
            continue;
        for (int trip = 0; trip < 64; ++trip) {
            const QString prefix = zone + QStringLiteral("trip_point_%1_").arg(trip);
            const QByteArray type = attribute(prefix + QStringLiteral("type"));
            // Trip points are numbered from 0 without gaps, so the first missing type ends the
            // zone's list.
            if (type.isEmpty())
                break;
            if (type != "passive" && type != "hot" && type != "critical")
                continue;
            // Firmware marks unused trip points with 0 or a negative temperature.
            const std::optional<long long> limit = number(prefix + QStringLiteral("temp"));
            // With a "passive" limit of 95000, a reading of 95000 already counts and 94999 does
            // not.
            if (limit && *limit > 0 && *temperature >= *limit)
                return true;
        }
    }
    return false;
}

} // namespace ThermalState
