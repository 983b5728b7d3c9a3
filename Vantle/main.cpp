#include "BuildInfo.h"
#include "KivKit/Kiv.h"
#include "KivKit/UI/KivStyle.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/MainQueue.h"
#include "Platform/PrivateTemp.h"
#include "Platform/ProcessEnd.h"
#include "Platform/SingleInstance.h"
#include "Platform/X11Connection.h"
#include "Platform/X11LeftoverKeys.h"
#include "Vantle/ActivationPolicy.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/EarlyStart.h"
#include "Vantle/Lifecycle/WaylandNotice.h"
#include "Vantle/ShellServices.h"
#include "Vantle/TerminationSignals.h"

#include <QApplication>
#include <QClipboard>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <pthread.h>

int main(int argc, char** argv)
{
    // A request to end can come as soon as the socket exists, long before its handler is in place:
    // it waits (blocked, pending) until then instead of killing the process half started.
    sigset_t termination;
    sigemptyset(&termination);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&termination, signal);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);

    // Before any Qt object: a later launch hands its links and files to the running instance and
    // ends, and a launch without an X server says so and ends.
    SingleInstance instance;
    const EarlyStart::Outcome early = EarlyStart::begin(instance, argc, argv);
    if (!early.runApplication)
        return early.exitStatus;

    // Standard error carries what a person should act on: warnings. The running account of each
    // capture (timings, trims, choices) is there for whoever asks, with QT_LOGGING_RULES (which
    // takes precedence over these rules), e.g. "app.vantle*.info=true".
    QLoggingCategory::setFilterRules(QStringLiteral("app.vantle*.debug=false\napp.vantle*.info=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantle"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildInfo::version));
    // Before any window or palette: the style the desktop or the user chose (QT_STYLE_OVERRIDE),
    // with check marks that stay visible on the dark palettes.
    QApplication::setStyle(new KivStyle(QStyleFactory::create(QApplication::style()->name())));
    // The product's pages and feed this build names.
    ProductLinks::setCurrent({
        QString::fromUtf8(BuildInfo::websiteURL),
        QString::fromUtf8(BuildInfo::supportURL),
        QString::fromUtf8(BuildInfo::privacyURL),
        QString::fromUtf8(BuildInfo::contactMail),
        QString::fromUtf8(BuildInfo::reviewURL),
        QString::fromUtf8(BuildInfo::updateURL),
        // Usage counts go to the share service's "/api/event".
        QString::fromUtf8(BuildInfo::shareServiceURL),
    });
    // The tasks on the application's workers finish before the process ends.
    ProcessEnd::add(ProcessEnd::Stage::workers, [] { QThreadPool::globalInstance()->waitForDone(); });
    // Closing the last window leaves Vantle running in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window that takes the keyboard while the hotkey that opened it is held ignores those keys
    // until they are released. First of the key filters: the hotkeys' own, installed later, is
    // asked first and so sees every key event.
    X11LeftoverKeys::install();

    // A request to end that comes before the event loop runs waits for it, and is never lost.
    TerminationSignals::install([] {
        if (AppDelegate* delegate = AppDelegate::current())
            delegate->terminateNow();
        else
            QCoreApplication::quit();
    });
    pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);

    // Later launches reach this instance from now on; what they send waits in its queue.
    instance.serve();

    AppDelegate delegate(ShellServices::standard());
    delegate.activationPolicy().setActivationPolicy(ActivationPolicy::Policy::accessory);
    delegate.activationPolicy().observeWindows();

    // Files and links wait in the delegate's queue until the launch sequence has run.
    delegate.receiveFrom(instance);

    // First of all: a launch from now on waits for this process to be gone and starts afresh (the
    // saves below can take a while), rather than handing its links to a loop that has ended.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::announceEnding);
    // Whatever ends the event loop, queued history writes are finished first. A worker waiting
    // for the main thread is let go before: the loop that would serve it has ended, and the
    // waits below (and the application's end) would otherwise wait for it for ever.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        MainQueue::closeDown();
        delegate.finishPendingWrites();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
        [&delegate](QSessionManager& manager) { delegate.commitSessionData(manager); });

    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.finishLaunching();
        WaylandNotice::showIfNeeded([](const QString& title, const QString& subtitle) {
            const auto toast = Kiv::shared().toast;
            if (toast)
                toast(title, subtitle, KivMood::error);
        });
    });
    delegate.dockStatusItemEarly();
    const int status = app.exec();
    // The user's work is written by now (the saves and the history, in aboutToQuit above), and
    // what is still on its way finishes in the process end's finishers. Taking the rest apart (the
    // windows and their shared images, the caches) gives back only memory the system takes back
    // at once. The ordinary end is kept for the one thing it does for the user: what we put on the
    // clipboard goes to a clipboard manager as the application goes.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const bool handOverClipboard = (clipboard->ownsClipboard() || clipboard->ownsSelection())
        && X11Connection::selectionHasOwner("CLIPBOARD_MANAGER");
    if (!handOverClipboard)
        ProcessEnd::end(status);
    return status;
}
