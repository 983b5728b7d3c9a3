#include "BuildInfo.h"
#include "Platform/SingleInstance.h"
#include "Vantle/ActivationPolicy.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/ShellServices.h"
#include "Vantle/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantle"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildInfo::version));
    // Closing the last window leaves Vantle running in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    // A request to end that comes before the event loop runs waits for it, and is never lost.
    TerminationSignals::install([] {
        if (AppDelegate* delegate = AppDelegate::current())
            delegate->terminateNow();
        else
            QCoreApplication::quit();
    });

    // Links and files reach the one running instance; a later launch hands them over and ends.
    SingleInstance instance;
    const QList<QUrl> arguments = SingleInstance::urlsFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    if (instance.start(arguments) == SingleInstance::Role::handedOff)
        return 0;

    AppDelegate delegate(ShellServices::standard());
    delegate.activationPolicy().setActivationPolicy(ActivationPolicy::Policy::accessory);
    delegate.activationPolicy().observeWindows();

    // Files and links wait in the delegate's queue until the launch sequence has run.
    delegate.receiveFrom(instance);

    // Whatever ends the event loop, queued history writes are finished first.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.finishPendingWrites(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager& manager) { delegate.commitSessionData(manager); });

    QTimer::singleShot(0, &delegate, [&delegate] { delegate.finishLaunching(); });
    return app.exec();
}
