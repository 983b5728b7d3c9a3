// The onboarding controller's standard services: the permission layer, the hotkeys, the tray hint
// and the relaunch.
#include "KivShell/Onboarding/WelcomeWindowController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivShell/MenuRows/StatusMenuController.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/Relaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace WelcomeServicesLocal {

void reportRelaunchFailure()
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vantle"),
        Lang::pick(QStringLiteral("Couldn't reopen Vantle"), QStringLiteral("Không mở lại được Vantle")));
    alert.setObjectName(QStringLiteral("KivRelaunchFailed"));
    alert.setInformativeText(
        Lang::pick(QStringLiteral("Vantle keeps running. Quit it from the tray and open it again yourself."),
            QStringLiteral("Vantle vẫn đang chạy. Hãy thoát từ khay hệ thống rồi tự mở lại.")));
    alert.addButton(QMessageBox::Ok);
    // Runs its own event loop, so relaunchApp returns only after the user has dismissed the
    // message.
    alert.exec();
}

} // namespace WelcomeServicesLocal

WelcomeWindowController::Services WelcomeWindowController::Services::standard()
{
    // The store, the clock and the hub stay null here, which makes the controller fall back on the
    // application's own.
    Services s;
    const WelcomeModel::Sources sources = WelcomeModel::Sources::standard();
    // Permission and shortcuts come from the model's standard sources, so there is one definition
    // of both.
    s.granted = sources.granted;
    s.shortcut = sources.shortcut;
    s.requestScreenCapture = &ScreenPermission::requestScreenCapture;
    // The menu controller is looked up when the hint is due, not when the services are built.
    s.showHint = [](double seconds) { StatusMenuController::shared().showHint(seconds); };
    // Agrees to every quit; a program with something to ask first replaces this entry through
    // services().
    s.mayQuit = [] { return true; };
    s.startRelaunch = [] {
        // The canonical path has symbolic links resolved, so the helper starts the real
        // executable. Qt returns an empty string here when the file no longer exists.
        return Relaunch::startAfterThisProcess(
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    };
    s.quit = [] { QCoreApplication::quit(); };
    s.reportRelaunchFailure = &WelcomeServicesLocal::reportRelaunchFailure;
    s.setLaunchAtLogin = &LaunchAtLogin::set;
    s.privacyPage = [] { return ProductLinks::current().privacyPage(); };
    s.openPage = &ProductLinks::open;
    return s;
}
