// Whether the machine runs hot, from thermal-zone folders as laptops and desktops show them.
#include "Platform/ThermalState.h"

#include "FileTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ThermalStateTestLocal {

using Files = FileTree::Files;

} // namespace ThermalStateTestLocal

// Each row describes a small folder tree and the answer expected for it. Temperatures are in
// thousandths of a degree Celsius, as Linux thermal zones give them, so 95000 is 95 °C.
TEST(ThermalStateTest, SeriousAtOrPastAPassiveHotOrCriticalTripPoint)
{
    using namespace ThermalStateTestLocal;
    struct Row {
        const char* name;
        // Maps paths relative to the root folder to the file contents.
        Files files;
        bool serious;
    };
    // The limit is inclusive: 95000 against a passive point of 95000 is serious. One zone is
    // enough: zone 0 is well below its limit at 40000 of 100000, but zone 1 has 101000 against a
    // critical 100000, found behind an active point that does not count. A trip point of 0 is no
    // limit, or 30000 would be past it.
    const Row rows[] = {
        { "cool",
            { { "thermal_zone0/temp", "45000" }, { "thermal_zone0/trip_point_0_type", "passive" },
                { "thermal_zone0/trip_point_0_temp", "95000" } },
            false },
        { "at the passive point",
            { { "thermal_zone0/temp", "95000" }, { "thermal_zone0/trip_point_0_type", "passive" },
                { "thermal_zone0/trip_point_0_temp", "95000" } },
            true },
        // Fans start at active points: no throttling yet.
        { "past an active point only",
            { { "thermal_zone0/temp", "70000" }, { "thermal_zone0/trip_point_0_type", "active" },
                { "thermal_zone0/trip_point_0_temp", "60000" },
                { "thermal_zone0/trip_point_1_type", "critical" },
                { "thermal_zone0/trip_point_1_temp", "105000" } },
            false },
        { "second zone critical",
            { { "thermal_zone0/temp", "40000" }, { "thermal_zone0/trip_point_0_type", "critical" },
                { "thermal_zone0/trip_point_0_temp", "100000" }, { "thermal_zone1/temp", "101000" },
                { "thermal_zone1/trip_point_0_type", "active" },
                { "thermal_zone1/trip_point_0_temp", "50000" },
                { "thermal_zone1/trip_point_1_type", "critical" },
                { "thermal_zone1/trip_point_1_temp", "100000" } },
            true },
        { "unused trip point",
            { { "thermal_zone0/temp", "30000" }, { "thermal_zone0/trip_point_0_type", "hot" },
                { "thermal_zone0/trip_point_0_temp", "0" } },
            false },
        { "sensor unreadable",
            { { "thermal_zone0/temp", "" }, { "thermal_zone0/trip_point_0_type", "passive" },
                { "thermal_zone0/trip_point_0_temp", "1000" } },
            false },
        { "cooling devices only", { { "cooling_device0/type", "Processor" } }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, removed at the end of the pass, so that a thermal_zone1 left
        // by one row cannot decide the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        FileTree::write(root.path(), row.files);
        EXPECT_EQ(ThermalState::seriousOrCritical(root.path()), row.serious);
    }
    // A missing root folder is answered with false, like a machine that is not hot.
    EXPECT_FALSE(ThermalState::seriousOrCritical(QStringLiteral("/nonexistent/thermal")));
}
