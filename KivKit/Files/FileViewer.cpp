/*
 * Shows files and folders through the desktop. A file goes first to the file manager's D-Bus
 * service, which can select it, and then falls back to opening its folder; a folder is opened
 * directly. Opening is tried only after xdg-mime has named a handler. The show functions wrap
 * these steps and turn a failure into a toast with the path.
 */
#include "KivKit/Files/FileViewer.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace FileViewer {

bool hasFolderHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory") });
    // Also false when xdg-mime is not installed and never starts. The wait is bounded because the
    // caller is blocked meanwhile.
    if (!query.waitForFinished(1500)) {
        query.kill();
        query.waitForFinished(100);
        return false;
    }
    // A clean exit is not enough: with no default program set the output is empty, which counts as
    // no handler.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool reveal(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        call << QStringList { file.toString(QUrl::FullyEncoded) } << QString();
        // Blocks the caller for up to 3 seconds. An error reply or a timeout goes on to the folder
        // fallback, which may add about 1.5 seconds for the handler query.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // xdg-open starts even when nothing on the desktop opens folders, and then fails unseen:
    // without a program for folders there is nothing to ask.
    if (!hasFolderHandler())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool openFolder(const QString& folder)
{
    // As for reveal: xdg-open would start and fail unseen.
    if (!hasFolderHandler())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

namespace {

void sayNoFileManager(const QString& title, const QString& path)
{
    // Works on a copy of the closure, so it stays valid if the field is changed while it runs;
    // with none set the failure goes unreported.
    const auto toast = Kiv::shared().toast;
    if (toast)
        toast(title, QFileInfo(path).absoluteFilePath(), KivMood::error);
}

} // namespace

void showFolder(const QString& folder)
{
    if (openFolder(folder))
        return;
    sayNoFileManager(Lang::pick(QStringLiteral("No file manager to open the folder"),
                         QStringLiteral("Không có trình quản lý tệp để mở thư mục")),
        folder);
}

void showFile(const QString& file)
{
    if (reveal(file))
        return;
    sayNoFileManager(Lang::pick(QStringLiteral("No file manager to show the file"),
                         QStringLiteral("Không có trình quản lý tệp để hiện tệp")),
        file);
}

} // namespace FileViewer
