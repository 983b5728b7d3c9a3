/*
 * Shows a file in the desktop's file manager, asking it over the session bus to select the item.
 * Without a bus, or without a proper reply within three seconds, it opens the containing folder
 * instead, and the result is then whether that request was accepted.
 */
#include "FileViewer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileViewer {

bool reveal(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        call << QStringList { file.toString(QUrl::FullyEncoded) } << QString();
        // Blocks the calling thread until the reply, at most 3000 ms. An error or a timeout also
        // comes back as a message, so the type has to be tested.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace FileViewer
