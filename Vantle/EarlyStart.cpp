#include "EarlyStart.h"

#include "Platform/DesktopNotification.h"
#include "Platform/DisplaySession.h"
#include "Platform/PrivateTemp.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace EarlyStart {

namespace EarlyStartLocal {

QString pick(AppLanguage language, const char* en, const char* vi)
{
    return QString::fromUtf8(language == AppLanguage::vi ? vi : en);
}

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace EarlyStartLocal

AppLanguage language()
{
    return Lang::initialLanguage(QLocale::system().uiLanguages(), UserDefaults::standard());
}

QString noDisplayText(AppLanguage language)
{
    return EarlyStartLocal::pick(language,
        "Vantle needs an X11 session (or XWayland with access to the screen) to capture the screen and "
        "listen for shortcuts.",
        "Vantle cần một phiên X11 (hoặc XWayland có quyền truy cập màn hình) để chụp màn hình và nhận "
        "phím tắt.");
}

QString notHandedOverText(SingleInstance::Failure failure, AppLanguage language)
{
    using EarlyStartLocal::pick;
    switch (failure) {
    case SingleInstance::Failure::tooLarge:
        return pick(language,
            "Vantle is running but refused this request: the links are too many or too long.",
            "Vantle đang chạy nhưng từ chối yêu cầu này: liên kết quá nhiều hoặc quá dài.");
    case SingleInstance::Failure::rejected:
        return pick(language, "Vantle is running but did not accept this request.",
            "Vantle đang chạy nhưng không nhận yêu cầu này.");
    case SingleInstance::Failure::noAnswer:
    case SingleInstance::Failure::none:
        break;
    }
    return pick(language,
        "Vantle is running but did not answer, so nothing was opened. Quit Vantle or try again in a moment.",
        "Vantle đang chạy nhưng không phản hồi nên chưa mở gì. Hãy thoát Vantle hoặc thử lại sau giây lát.");
}

Outcome begin(SingleInstance& instance, int argc, char** argv)
{
    // The folder as the system names it: a relative path is read against its bytes.
    char workingDirectory[PATH_MAX];
    const QStringList arguments = SingleInstance::argumentsFromSystem(argc, argv,
        ::getcwd(workingDirectory, sizeof workingDirectory) ? QByteArray(workingDirectory)
                                                            : QFile::encodeName(QDir::currentPath()));
    const QList<QUrl> urls = SingleInstance::urlsFromArguments(arguments, QDir::currentPath());
    // The launcher already waited the full time for an instance that did not answer: one more
    // brief look, then the user hears why, rather than a second full wait.
    if (qEnvironmentVariableIsSet(handOverWaitedVariable)) {
        qunsetenv(handOverWaitedVariable);
        instance.setReplyTimeout(briefReplyTimeoutMs);
    }

    switch (instance.start(urls)) {
    case SingleInstance::Role::handedOff:
        return { false, 0 };
    case SingleInstance::Role::refused:
        EarlyStartLocal::printLine(notHandedOverText(instance.failure(), language()));
        return { false, exitNotHandedOver };
    case SingleInstance::Role::primary:
    case SingleInstance::Role::alone:
        break;
    }
    // No other instance runs now, so nothing in the private temporary folder is in use: what is
    // older than a day was left by an earlier run.
    PrivateTemp::sweep(staleTemporaryAge);

    if (!DisplaySession::isXServerReachable()) {
        const QString text = noDisplayText(language());
        EarlyStartLocal::printLine(text);
        // The same words where the user looks when the program was started from a menu.
        if (QCoreApplication::instance()) {
            DesktopNotification::show(QStringLiteral("Vantle"), QStringLiteral("Vantle"), text);
        } else {
            QCoreApplication core(argc, argv);
            DesktopNotification::show(QStringLiteral("Vantle"), QStringLiteral("Vantle"), text);
        }
        return { false, exitNoDisplay };
    }
    // The capture and shortcut layers speak X11: under XWayland, Qt would otherwise pick Wayland.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.contains("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return { true, 0 };
}

} // namespace EarlyStart
