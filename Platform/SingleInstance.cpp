#include "SingleInstance.h"

#include "Log.h"
#include "StandardFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char header[] = "VANTLE-OPEN 1\n";
constexpr char reply[] = "OK\n";
constexpr qsizetype maximumMessage = 1 << 20;
constexpr int maximumUrls = 1000;
constexpr int connectTimeoutMs = 2000;
constexpr int replyTimeoutMs = 5000;

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(const QLocalSocket* socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    return StandardFolders::runtimeFolder() + QStringLiteral("/vantle.socket");
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , socketPath(std::move(socketPath))
{ }

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

SingleInstance::Role SingleInstance::start(const QList<QUrl>& urls)
{
    // Two launches at the same moment must not both become the running instance.
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);
    if (handOffUrls(urls, socketPath))
        return Role::handedOff;
    const bool listening = locked && listen();
    enqueue(urls);
    return listening ? Role::primary : Role::alone;
}

bool SingleInstance::isListening() const
{
    return server && server->isListening();
}

bool SingleInstance::listen()
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!QFileInfo(folder).isDir() && !StandardFolders::makePrivateFolder(folder))
        return false;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the socket: what is left there belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath);
    if (!server->listen(socketPath)) {
        qCWarning(lcPlatform) << "Platform: later launches cannot reach this instance:"
                              << server->errorString();
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            qCWarning(lcPlatform) << "Platform: refused a launch request from another user";
            socket->abort();
            continue;
        }
        // A sender that never finishes is dropped.
        QTimer::singleShot(replyTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("vantleBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > maximumMessage || !QByteArray(header).startsWith(buffer.left(sizeof header - 1))) {
        socket->abort();
        return;
    }
    // The message ends with an empty line.
    const qsizetype end = buffer.indexOf("\n\n", static_cast<qsizetype>(sizeof header - 2));
    if (end < 0) {
        socket->setProperty("vantleBuffer", buffer);
        return;
    }
    socket->setProperty("vantleBuffer", QVariant());
    QList<QUrl> urls;
    const QByteArray body
        = buffer.mid(sizeof header - 1, end - static_cast<qsizetype>(sizeof header - 1) + 1);
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty() || urls.size() >= maximumUrls)
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    socket->write(reply);
    socket->flush();
    socket->disconnectFromServer();
    if (urls.isEmpty())
        emit reopenRequested();
    else
        enqueue(urls);
}

bool SingleInstance::handOff(const QStringList& arguments, const QString& socketPath)
{
    return handOffUrls(urlsFromArguments(arguments, QDir::currentPath()), socketPath);
}

bool SingleInstance::handOffUrls(const QList<QUrl>& urls, const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    QByteArray message(header);
    for (const QUrl& url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < static_cast<qsizetype>(sizeof reply - 1)) {
        if (!socket.waitForReadyRead(replyTimeoutMs))
            break;
        answer += socket.readAll();
    }
    return answer.startsWith(reply);
}

QList<QUrl> SingleInstance::urlsFromArguments(const QStringList& arguments, const QString& workingDirectory)
{
    QList<QUrl> urls;
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(u'-'))
            continue;
        const QUrl asUrl(argument, QUrl::StrictMode);
        // A scheme of one letter would be a drive, not a link; paths have no scheme at all.
        if (asUrl.isValid() && asUrl.scheme().size() > 1 && !argument.startsWith(u'/')) {
            urls.append(asUrl);
            continue;
        }
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return urls;
}

void SingleInstance::enqueue(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    pending.append(urls);
    emit received();
}

QList<QUrl> SingleInstance::takePending()
{
    return std::exchange(pending, {});
}
