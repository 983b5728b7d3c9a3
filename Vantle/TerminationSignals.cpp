/*
 * Passes a termination signal on to the main thread as a plain call. The signal handler writes one
 * byte into a socket pair, and a notifier in the Qt event loop reads it at the other end and runs
 * the callback there.
 */
#include "Vantle/TerminationSignals.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

int wakeFds[2] = { -1, -1 };

// Only async-signal-safe work here: one byte into the socket the main thread watches.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
}

} // namespace

void install(std::function<void()> handler)
{
    // The first descriptor doubles as the installed flag; the notifier needs an application object
    // as its parent.
    if (wakeFds[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0) {
        qCWarning(lcApp, "Vantle: termination signals are not handled (no socket pair)");
        return;
    }
    auto* notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeFds[1], &byte, 1);
        handler();
    });
    // Set up last, so that a signal finds the socket and its reader in place.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

} // namespace TerminationSignals
