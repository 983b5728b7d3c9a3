#include "KivKit/Runtime/Distribution.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(DistributionTest, SandboxTestReadsTheEnvironmentUntilTheOverrideIsSet)
{
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")))
        GTEST_SKIP() << "running inside Flatpak: the environment rule cannot be seen";
    const char* variable = "APP_SANDBOX_CONTAINER_ID";
    struct Row {
        const char* name;
        std::optional<QByteArray> value;
        bool sandboxed;
    };
    const Row rows[] = {
        { "absent", std::nullopt, false },
        { "set", QByteArray("app.olvenna.vantle"), true },
        { "set but empty", QByteArray(""), true },
        { "removed again (read on every call)", std::nullopt, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.value)
            qputenv(variable, *row.value);
        else
            qunsetenv(variable);
        EXPECT_EQ(Distribution::isSandboxed(), row.sandboxed);
    }

    // After launch sets the override, the environment no longer matters. The override holds for
    // the rest of the process, so it is set in a child process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv(variable, "x");
            Distribution::setSandboxed(false);
            const bool forcedOff = !Distribution::isSandboxed();
            qunsetenv(variable);
            Distribution::setSandboxed(true);
            const bool forcedOn = Distribution::isSandboxed();
            std::exit((forcedOff ? 0 : 1) | (forcedOn ? 0 : 2));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DistributionTest, RealHomeIsTheAccountsHomeNotTheProcesssHome)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // The test runner points HOME at a private folder, like a sandbox container would.
    ASSERT_NE(qEnvironmentVariable("HOME"), QFile::decodeName(entry->pw_dir));
    EXPECT_EQ(Distribution::realHomeDirectory(), QFile::decodeName(entry->pw_dir));
}

} // namespace
