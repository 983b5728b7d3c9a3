/*
 * Checks when allowsBackgroundWork says yes by handing it the path of a made-up power-supply
 * folder. Each row of a table lists supplies and the expected answer: makeTree writes the supplies
 * to disk, and the root it returns is the argument of the call. Every row gets a folder of its
 * own, so no row sees another's supplies.
 */
#include "KivShell/History/PowerSource.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using Supply = std::map<std::string, std::string>;

// A power-supply folder as the kernel shows it: one folder per supply with one file per attribute.
QString makeTree(const QTemporaryDir& dir, const std::vector<std::pair<std::string, Supply>>& supplies)
{
    const QString root = dir.filePath(QStringLiteral("power_supply"));
    // The root is made even when the list is empty, so "no supplies" means an empty folder, unlike
    // the missing folder checked at the end of the test.
    QDir().mkpath(root);
    for (const auto& [name, attributes] : supplies) {
        // Each value ends in a line break, so the reader has to cope with "Mains\n" and "30\n".
        for (const auto& [attribute, value] : attributes)
            TestSupport::writeFile(
                root + '/' + QString::fromStdString(name) + '/' + QString::fromStdString(attribute),
                QByteArray::fromStdString(value + "\n"));
    }
    return root;
}

TEST(PowerSourceTest, MainsPowerOrAChargeAboveThirtyPercentAllowsBackgroundWork)
{
    const Supply mainsOnline { { "type", "Mains" }, { "online", "1" } };
    const Supply mainsOffline { { "type", "Mains" }, { "online", "0" } };
    // Sets neither "present" nor "scope": the row at 25 % expects false, so a battery without them
    // must still count.
    const auto battery = [](const char* capacity) {
        return Supply { { "type", "Battery" }, { "capacity", capacity } };
    };
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, Supply>> supplies;
        bool allowed;
    };
    // The limit is strict: 30 fails and 31 passes. Counters are read as a share: 2000000 of
    // 10000000 is 20 %, refused, and 4000 of 10000 is 40 %, allowed.
    const std::vector<Row> rows = {
        { "no supplies (a desktop)", {}, true },
        { "battery at 25 %", { { "BAT0", battery("25") }, { "AC", mainsOffline } }, false },
        { "battery at 30 % is not above", { { "BAT0", battery("30") } }, false },
        { "battery at 31 %", { { "BAT0", battery("31") } }, true },
        // The kernel lists BAT0 before AC: mains still decides first.
        { "mains online with the battery at 10 %", { { "BAT0", battery("10") }, { "AC", mainsOnline } },
            true },
        { "USB-C charger online",
            { { "BAT0", battery("5") }, { "ucsi-source-psy-1", { { "type", "USB" }, { "online", "1" } } } },
            true },
        { "energy counters when there is no percentage",
            { { "BAT1",
                { { "type", "Battery" }, { "energy_now", "2000000" }, { "energy_full", "10000000" } } } },
            false },
        { "charge counters",
            { { "BAT1", { { "type", "Battery" }, { "charge_now", "4000" }, { "charge_full", "10000" } } } },
            true },
        { "a mouse battery says nothing about the machine",
            { { "hidpp_battery_0", { { "type", "Battery" }, { "scope", "Device" }, { "capacity", "5" } } } },
            true },
        { "an absent battery is skipped",
            { { "BAT0", { { "type", "Battery" }, { "present", "0" }, { "capacity", "3" } } } }, true },
        { "the first battery with a level decides",
            { { "BAT0", { { "type", "Battery" } } }, { "BAT1", battery("20") }, { "BAT2", battery("90") } },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        EXPECT_EQ(PowerSource::allowsBackgroundWork(makeTree(dir, row.supplies)), row.allowed);
    }
    EXPECT_TRUE(PowerSource::allowsBackgroundWork(QStringLiteral("/nonexistent/power_supply")));
}

} // namespace
