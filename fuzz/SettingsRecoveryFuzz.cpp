// Any bytes as the settings file: the store must load what reads, keep a damaged file aside, and
// what it then writes must read back cleanly with the same values.
#include "FuzzSupport.h"

#include "Platform/UserDefaults.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QString folder = FuzzSupport::scratchFolder() + QStringLiteral("/settings");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/defaults.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(FuzzSupport::bytes(data, size));
    file.close();

    QStringList keys;
    QVariantMap values;
    {
        UserDefaults store(path);
        keys = store.keys();
        for (const QString& key : std::as_const(keys))
            values.insert(key, store.object(key));
        // A write after recovery must give a clean file.
        if (!store.setString(QStringLiteral("fuzz.marker"), QStringLiteral("x")))
            std::abort();
    }
    UserDefaults again(path);
    if (again.damagedCopy())
        std::abort();
    for (const QString& key : std::as_const(keys)) {
        if (key != QLatin1String("fuzz.marker") && again.object(key) != values.value(key))
            std::abort();
    }
    return 0;
}
