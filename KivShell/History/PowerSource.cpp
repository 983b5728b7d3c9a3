#include "PowerSource.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace PowerSource {

namespace {

QString attribute(const QString& supply, const char* name)
{
    QFile file(supply + '/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256)).trimmed();
}

std::optional<qint64> number(const QString& supply, const char* name)
{
    bool ok = false;
    const qint64 value = attribute(supply, name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Current and maximum of a battery: the percentage, else energy, else charge.
std::optional<std::pair<qint64, qint64>> level(const QString& supply)
{
    if (const auto percent = number(supply, "capacity"))
        return std::pair(*percent, qint64(100));
    for (const auto& [now, full] :
        { std::pair("energy_now", "energy_full"), std::pair("charge_now", "charge_full") }) {
        const auto current = number(supply, now);
        const auto maximum = number(supply, full);
        if (current && maximum && *maximum >= 1)
            return std::pair(*current, *maximum);
    }
    return std::nullopt;
}

} // namespace

QString defaultRoot()
{
    return QStringLiteral("/sys/class/power_supply");
}

bool allowsBackgroundWork(const QString& root)
{
    const QDir folder(root);
    if (!folder.exists())
        return true;
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QStringList supplies;
    for (const QString& name : names)
        supplies.append(folder.filePath(name));

    // Mains first: a laptop on its charger is never held back by the order in which the kernel
    // lists its supplies.
    for (const QString& supply : supplies) {
        const QString type = attribute(supply, "type");
        if ((type == QLatin1String("Mains") || type.startsWith(QLatin1String("USB")))
            && number(supply, "online") == 1)
            return true;
    }
    for (const QString& supply : supplies) {
        if (attribute(supply, "type") != QLatin1String("Battery"))
            continue;
        // Batteries of mice and keyboards say nothing about the machine's power.
        if (attribute(supply, "scope") == QLatin1String("Device") || number(supply, "present") == 0)
            continue;
        if (const auto current = level(supply); current && current->second >= 1)
            return static_cast<double>(current->first) / static_cast<double>(current->second) > 0.3;
    }
    return true;
}

} // namespace PowerSource
