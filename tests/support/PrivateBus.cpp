/*
 * Starts a dbus-daemon with a configuration written to a temporary folder, where its socket goes
 * too, and reads the bus address from the daemon's standard output. An address that stays empty
 * tells the caller the start failed.
 */
#include "PrivateBus.h"

#include "TestSupport.h"

#include <csignal>

#include <sys/prctl.h>

PrivateBus::PrivateBus()
{
    // Everyone may own and call anything; no service folders, so nothing is started on demand
    // (the desktop's own keyring would otherwise answer in place of the test's peer).
    const QString config = folder.filePath(QStringLiteral("bus.conf"));
    TestSupport::writeFile(config,
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(folder.path())
            .toUtf8());
    // Errors go to the test's own output, leaving standard output to carry the address alone.
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before the daemon is executed: the kernel then kills it when the thread
    // that started it ends, even if the destructor never runs.
    daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    if (!daemon.waitForStarted())
        return;
    // Also stops waiting when the daemon exits early, for instance over a configuration it
    // rejects.
    TestSupport::waitUntil([this] { return daemon.canReadLine() || daemon.state() == QProcess::NotRunning; },
        std::chrono::seconds(10));
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
    }
}
