/*
 * Passes os-release text and account fields to the parsers as literals, so the expected values are
 * not taken from the machine running the tests. Each table pairs an input with its exact result,
 * including the fallback for a missing or blank value.
 */
#include "Platform/MachineInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(MachineInfoTest, VersionIsThreeNumbersFromVersionID)
{
    struct Row {
        const char* osRelease;
        const char* version;
    };
    // Parts are compared as numbers, so 22.04 gives 22.4.0; absent parts become 0 and a fourth is
    // dropped. A part with trailing letters counts as 0 whole: 3.19.1_alpha gives 3.19.0, not
    // 3.19.1.
    const Row rows[] = {
        { "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12.0.0" },
        { "VERSION_ID=22.04\n", "22.4.0" },
        { "VERSION_ID='15.5.1.7'\n", "15.5.1" },
        { "VERSION_ID=\"40\"\nVERSION=\"40 (Workstation)\"", "40.0.0" },
        { "VERSION_ID=3.19.1_alpha\n", "3.19.0" },
        { "ID=arch\nBUILD_ID=rolling\n", "0.0.0" },
        { "", "0.0.0" },
        { "  VERSION_ID=\"7.9\"  \n", "7.9.0" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.osRelease);
        EXPECT_EQ(MachineInfo::versionFromOsRelease(row.osRelease).toStdString(), row.version);
    }
}

TEST(MachineInfoTest, SystemNameIsTheUnquotedNameElseLinux)
{
    struct Row {
        const char* osRelease;
        const char* name;
    };
    // An empty quoted NAME must fall back just as a missing one does.
    const Row rows[] = {
        { "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "Debian GNU/Linux" },
        { "PRETTY_NAME=\"Fedora Linux 40\"\nNAME=Fedora\n", "Fedora" },
        // PRETTY_NAME starts with the letters of NAME but is another key.
        { "PRETTY_NAME=\"Arch Linux\"\n", "Linux" },
        { "NAME=\"\"\n", "Linux" },
        { "", "Linux" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.osRelease);
        EXPECT_EQ(MachineInfo::nameFromOsRelease(row.osRelease).toStdString(), row.name);
    }
}

TEST(MachineInfoTest, FullNameIsTheFirstCommentFieldElseTheLogin)
{
    struct Row {
        const char* gecos;
        const char* login;
        const char* name;
    };
    // Only the text before the first comma counts; when it is empty or just spaces, the login
    // stands in, even if later fields are filled.
    const Row rows[] = {
        { "Nguyễn Văn An,Room 4,555-0100,,", "an", "Nguyễn Văn An" },
        { "Jo Bloggs", "jo", "Jo Bloggs" },
        { ",Room 4", "builder", "builder" },
        { "", "builder", "builder" },
        { "  ", "builder", "builder" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gecos);
        EXPECT_EQ(MachineInfo::fullNameFromAccount(row.gecos, row.login).toStdString(), row.name);
    }
}

} // namespace
