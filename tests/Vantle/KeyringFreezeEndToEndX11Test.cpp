// The running program against a keyring that never answers, on a private session bus: an upload
// needs the secret, and once waited for it on the GUI thread, so the program froze (no repaint, no
// second launch, SIGTERM ignored). Now a second launch is answered while the keyring hangs, and
// SIGTERM ends the program within 2 s.
#include "KivKit/Settings/AppSettings.h"
#include "PrivateBus.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

TEST(KeyringFreezeEndToEndX11Test, AnUploadWaitingForAHungKeyringLeavesTheProgramAnsweringAndEndingOnSigterm)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QProcessEnvironment onBus;
    onBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    QProcess keyring;
    QProcessEnvironment keyringEnvironment = QProcessEnvironment::systemEnvironment();
    keyringEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    keyring.setProcessEnvironment(keyringEnvironment);
    keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    keyring.start(QStringLiteral(FAKE_SECRET_SERVICE), { QStringLiteral("silent") });
    ASSERT_TRUE(keyring.waitForStarted());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keyring.canReadLine(); }, std::chrono::seconds(10)));
    ASSERT_EQ(keyring.readLine().trimmed(), QByteArray("ready"));

    // A store that is described in full: only the secret is missing, and the keyring has it.
    AppSettings& settings = AppSettings::shared();
    settings.setShowHome(false);
    settings.setS3Endpoint(QStringLiteral("http://127.0.0.1:9"));
    settings.setS3Bucket(QStringLiteral("shots"));
    settings.setS3AccessKey(QStringLiteral("AKIAEXAMPLE"));

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({ QStringLiteral("vantle://grab/fullscreen?then=upload") }, onBus));
    ASSERT_TRUE(VantleTest::acceptLinkQuestion()) << "the link's question did not show";
    // The upload asks the keyring for the secret, which never answers.
    QByteArray calls;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            calls += keyring.readAllStandardError();
            return !calls.isEmpty();
        },
        std::chrono::seconds(20)))
        << "the keyring was never asked";
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(500));

    // A second launch is answered by the running program's event loop.
    QElapsedTimer answered;
    answered.start();
    ASSERT_TRUE(vantle.handOver({ QStringLiteral("vantle://settings?tab=upload") }));
    EXPECT_LT(answered.elapsed(), 3000) << "the program did not answer a second launch in time";

    QElapsedTimer ending;
    ending.start();
    vantle.process().terminate();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return vantle.process().state() == QProcess::NotRunning; }, std::chrono::seconds(10)));
    EXPECT_LT(ending.elapsed(), 2000) << "SIGTERM took too long";
    EXPECT_EQ(vantle.process().exitStatus(), QProcess::NormalExit);
    keyring.kill();
    keyring.waitForFinished(3000);
}
