// Whether the machine runs from its battery, from power-supply folders as laptops, desktops and
// containers show them.
#include "Platform/PowerSupply.h"

#include "FileTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PowerSupplyTestLocal {

using Files = FileTree::Files;

} // namespace PowerSupplyTestLocal

// The folder to read is passed in, so the answers come from the files written here and not from
// the power state of the machine running the test.
TEST(PowerSupplyTest, OnBatteryOnlyWhenNoSupplyIsOnlineAndABatteryDischarges)
{
    using namespace PowerSupplyTestLocal;
    struct Row {
        const char* name;
        // Keys are paths below the root, one folder per supply, and values are the file contents;
        // an empty map leaves the root without supplies.
        Files files;
        bool onBattery;
    };
    // The first and third rows differ only in AC/online: with BAT0 discharging in both, 0 gives
    // true and 1 gives false.
    const Row rows[] = {
        { "laptop unplugged",
            { { "AC/type", "Mains" }, { "AC/online", "0" }, { "BAT0/type", "Battery" },
                { "BAT0/status", "Discharging" } },
            true },
        { "laptop plugged in",
            { { "AC/type", "Mains" }, { "AC/online", "1" }, { "BAT0/type", "Battery" },
                { "BAT0/status", "Charging" } },
            false },
        // Some chargers let the battery report discharging under a heavy load.
        { "plugged in, battery still drains",
            { { "AC/type", "Mains" }, { "AC/online", "1" }, { "BAT0/type", "Battery" },
                { "BAT0/status", "Discharging" } },
            false },
        { "USB-C charger",
            { { "ucsi-source-psy-1/type", "USB" }, { "ucsi-source-psy-1/online", "1" },
                { "BAT1/type", "Battery" }, { "BAT1/status", "Discharging" } },
            false },
        { "battery full, no mains listed", { { "BAT0/type", "Battery" }, { "BAT0/status", "Full" } }, false },
        // A wireless mouse's battery is not the machine's.
        { "desktop with a mouse battery",
            { { "hidpp_battery_0/type", "Battery" }, { "hidpp_battery_0/scope", "Device" },
                { "hidpp_battery_0/status", "Discharging" } },
            false },
        { "nothing listed", {}, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, removed at the end of the pass; in a shared one, "nothing
        // listed" would still find BAT0 from earlier rows.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        FileTree::write(root.path(), row.files);
        EXPECT_EQ(PowerSupply::onBattery(root.path()), row.onBattery);
    }
    // Unlike the empty root above, this folder does not exist at all, and that too must count as
    // not on battery.
    EXPECT_FALSE(PowerSupply::onBattery(QStringLiteral("/nonexistent/power_supply")));
}
