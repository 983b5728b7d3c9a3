#include "SingleInstance.h"
#include "ForeignNameLink.h"

#include "HandOverClient.h"
#include "Log.h"
#include "StandardFolders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SingleInstanceLocal {

using HandOverClient::header;
using HandOverClient::okReply;
using HandOverClient::tooLargeReply;
constexpr qsizetype headerLength = sizeof header - 1;
// How long a later launch keeps trying to connect while the lock's holder is still making its socket.
constexpr int connectWindowMs = 2000;

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// A local file travels as "file://" and its path's UTF-8 bytes, escaped where a link needs it, and
// is read back from those bytes: QUrl's own writing and reading turn a noncharacter (U+7FFFF,
// U+FDD0) into other bytes or leave it escaped, which would name another file at the other end.
constexpr char fileLinkPrefix[] = "file:///";
constexpr qsizetype fileLinkPrefixLength = sizeof fileLinkPrefix - 1;

QByteArray encodedLink(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return url.toEncoded();
    const QString path = url.toLocalFile();
    if (!path.startsWith(u'/'))
        return url.toEncoded();
    return "file://" + path.toUtf8().toPercentEncoding("/!$&'()*+,;=:@[]");
}

// The file a plain file link names ("file:///" and a path of the characters a link carries as
// they are, or complete escapes of UTF-8 bytes); none for any other link, which QUrl reads.
std::optional<QUrl> plainFileLink(const QByteArray& link)
{
    if (!link.startsWith(fileLinkPrefix))
        return std::nullopt;
    static const QByteArray plain = "-._~!$&'()*+,;=:@[]/";
    for (qsizetype i = fileLinkPrefixLength; i < link.size(); ++i) {
        const auto c = static_cast<unsigned char>(link[i]);
        if (c == '%') {
            if (i + 2 >= link.size() || !std::isxdigit(static_cast<unsigned char>(link[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(link[i + 2])))
                return std::nullopt;
            i += 2;
        } else if (c >= 0x80 || (!std::isalnum(c) && !plain.contains(char(c)))) {
            return std::nullopt;
        }
    }
    const QByteArray path = QByteArray::fromPercentEncoding(link.mid(fileLinkPrefixLength - 1));
    if (path.contains('\0'))
        return std::nullopt;
    if (!path.isValidUtf8()) {
        // A file manager escapes the bytes of a name in another encoding as they are.
        const std::optional<QString> reachable = ForeignNameLink::reachable(path);
        return reachable ? std::optional(QUrl::fromLocalFile(*reachable)) : std::nullopt;
    }
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// A file link naming this machine by "localhost" names the same file as one without a host; Qt
// reads the host as a network share ("//localhost/..."), which names no file here.
QUrl withoutLocalHost(QUrl url)
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    return url;
}

QUrl decodedLink(const QByteArray& line)
{
    if (const std::optional<QUrl> file = plainFileLink(line))
        return *file;
    return withoutLocalHost(QUrl::fromEncoded(line, QUrl::StrictMode));
}

// The lock file, opened for writing without following a link and without blocking on whatever sits
// at its name; -1 when that is not a regular file.
int openRegularLock(const char* path)
{
    const int fd
        = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, S_IRUSR | S_IWUSR);
    struct stat info { };
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Clears the lock's name of anything that is not a regular file (a dangling or planted link, a
// folder, a FIFO, a socket). Only under a lock on the folder: two launches clearing at once could
// otherwise each remove the lock file the other had just made, and both become the instance. A
// launch taking the lock the usual way never replaces such a thing (its open fails on it), so
// what is seen here stays until it is removed here.
bool clearLockName(const QByteArray& folder, const QByteArray& path)
{
    const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return false;
    const QDeadlineTimer deadline(2000);
    while (::flock(folderDescriptor, LOCK_EX | LOCK_NB) != 0) {
        if (deadline.hasExpired()) {
            ::close(folderDescriptor);
            return false;
        }
        ::usleep(2000);
    }
    bool cleared = true;
    struct stat existing { };
    if (::lstat(path.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            // A folder with something in it is moved aside whole, never emptied.
            if (::rmdir(path.constData()) != 0) {
                const QByteArray aside = path + ".moved-" + QByteArray::number(::getpid());
                cleared = ::rename(path.constData(), aside.constData()) == 0;
            }
        } else {
            cleared = ::unlink(path.constData()) == 0;
        }
        qCWarning(lcPlatform).noquote()
            << (cleared ? "Platform: cleared the instance lock's name of something that was no lock file"
                        : "Platform: something that is no lock file holds the instance lock's name");
    }
    ::close(folderDescriptor);
    return cleared;
}

// Writes the whole reply at once, without SIGPIPE; false when the sender is gone.
bool sendReply(int fd, const char* reply)
{
    const size_t length = std::strlen(reply);
    return ::send(fd, reply, length, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(length);
}

} // namespace SingleInstanceLocal

using namespace SingleInstanceLocal;

int SingleInstance::openLock(const QByteArray& folder)
{
    const QByteArray path = folder + '/' + HandOverClient::lockName;
    const int fd = openRegularLock(path.constData());
    if (fd >= 0 || !clearLockName(folder, path))
        return fd;
    return openRegularLock(path.constData());
}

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
    stopServing();
    if (lockDescriptor >= 0)
        ::close(lockDescriptor);
}

void SingleInstance::stopServing()
{
    // Closing the server removes the socket file; the lock is still ours at that moment.
    if (server)
        server->close();
    if (listenDescriptor >= 0) {
        ::unlink(QFile::encodeName(socketPath).constData());
        ::close(listenDescriptor);
        listenDescriptor = -1;
    }
}

SingleInstance::Role SingleInstance::start(const QList<QUrl>& urls)
{
    lastFailure = Failure::none;
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!QFileInfo(folder).isDir())
        StandardFolders::makePrivateFolder(folder);
    lockDescriptor = openLock(QFile::encodeName(folder));
    if (lockDescriptor < 0) {
        qCWarning(lcPlatform) << "Platform: no instance lock:" << std::strerror(errno);
        if (sendToRunning(urls, false) == Failure::none)
            return Role::handedOff;
        enqueue(urls);
        return Role::alone;
    }
    if (::flock(lockDescriptor, LOCK_EX | LOCK_NB) != 0 && !takeLockFromEndingInstance()) {
        // Another process is the running instance for as long as it lives: hand over, or say why not.
        lastFailure = sendToRunning(urls, true);
        // An instance that began to end while this launch waited for its answer answers no more;
        // this launch takes its place once it is gone.
        if (lastFailure != Failure::none && takeLockFromEndingInstance()) {
            lastFailure = Failure::none;
        } else {
            ::close(lockDescriptor);
            lockDescriptor = -1;
            return lastFailure == Failure::none ? Role::handedOff : Role::refused;
        }
    }
    // Later launches wait for an instance that is starting rather than give up on it.
    writeState(HandOverClient::startingState);
    enqueue(urls);
    if (!bindSocket())
        return Role::alone;
    if (QCoreApplication::instance())
        serve();
    return Role::primary;
}

bool SingleInstance::takeLockFromEndingInstance()
{
    const QDeadlineTimer deadline(endingWaitMs);
    for (;;) {
        if (!HandOverClient::lockSays(lockDescriptor, HandOverClient::endingState))
            return false;
        if (::flock(lockDescriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (deadline.hasExpired())
            return false;
        ::usleep(5000);
    }
}

void SingleInstance::announceEnding()
{
    ending = true;
    if (lockDescriptor >= 0)
        writeState(HandOverClient::endingState);
    stopServing();
}

void SingleInstance::writeState(const char* state) const
{
    const size_t length = std::strlen(state);
    if (::ftruncate(lockDescriptor, 0) != 0 || ::pwrite(lockDescriptor, state, length, 0) != ssize_t(length))
        qCWarning(lcPlatform) << "Platform: the instance lock cannot say how far this instance is";
}

bool SingleInstance::bindSocket()
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address)) {
        qCWarning(lcPlatform) << "Platform: the instance socket's path is too long";
        return false;
    }
    // The lock is ours, so whatever socket is there was left by an instance that is gone. Anything
    // that is not a socket is not ours to remove.
    struct stat existing { };
    if (::lstat(address.sun_path, &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || ::unlink(address.sun_path) != 0) {
            qCWarning(lcPlatform) << "Platform: something else has the instance socket's name";
            return false;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const mode_t previousMask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previousMask);
    if (!bound || ::listen(fd, 64) != 0) {
        qCWarning(lcPlatform) << "Platform: later launches cannot reach this instance:"
                              << std::strerror(errno);
        ::close(fd);
        return false;
    }
    listenDescriptor = fd;
    return true;
}

void SingleInstance::serve()
{
    if (server || listenDescriptor < 0 || !QCoreApplication::instance())
        return;
    server = new QLocalServer(this);
    if (!server->listen(qintptr(listenDescriptor))) {
        qCWarning(lcPlatform) << "Platform: later launches cannot reach this instance:"
                              << server->errorString();
        delete server;
        server = nullptr;
        return;
    }
    listenDescriptor = -1; // the server owns it now
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Serving once the event loop has run what the start queued before it (the application's
    // launch among it): from then on a launch that gets no answer in time gives up.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (lockDescriptor >= 0 && !ending)
                writeState(HandOverClient::servingState);
        });
    });
}

bool SingleInstance::isListening() const
{
    return server && server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(int(socket->socketDescriptor()))) {
            qCWarning(lcPlatform) << "Platform: refused a launch request from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A sender that never finishes is dropped; one that sends too much is answered at the cap.
        socket->setReadBufferSize(maximumMessage + 1);
        QTimer::singleShot(replyTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("vantleDone").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("vantleBuffer").toByteArray();
    buffer += socket->read(maximumMessage + 1 - buffer.size());
    const int fd = int(socket->socketDescriptor());
    if (buffer.size() > maximumMessage) {
        qCWarning(lcPlatform) << "Platform: refused a launch request over" << maximumMessage << "bytes";
        socket->setProperty("vantleDone", true);
        socket->setProperty("vantleBuffer", QVariant());
        sendReply(fd, tooLargeReply);
        socket->disconnectFromServer();
        return;
    }
    Message message = readMessage(buffer);
    if (message.state == Message::State::foreign) {
        socket->abort();
        return;
    }
    if (message.state == Message::State::incomplete) {
        socket->setProperty("vantleBuffer", buffer);
        return;
    }
    socket->setProperty("vantleDone", true);
    socket->setProperty("vantleBuffer", QVariant());
    const QList<QUrl> urls = std::move(message.urls);
    // Acted on only once the sender has the answer: a launch that gave up waiting has told its
    // user that nothing happened, so nothing may happen.
    const bool answered = sendReply(fd, okReply);
    socket->disconnectFromServer();
    if (!answered) {
        qCInfo(lcPlatform) << "Platform: a later launch left before its links were taken";
        return;
    }
    if (urls.isEmpty())
        emit reopenRequested();
    else
        enqueue(urls);
}

SingleInstance::Message SingleInstance::readMessage(const QByteArray& bytes)
{
    if (!QByteArray(header).startsWith(bytes.left(headerLength)))
        return { Message::State::foreign, {} };
    // The message ends with an empty line.
    const qsizetype end = bytes.indexOf("\n\n", headerLength - 1);
    if (end < 0)
        return { Message::State::incomplete, {} };
    Message message { Message::State::complete, {} };
    const QByteArray body = bytes.mid(headerLength, end - headerLength + 1);
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty() || message.urls.size() >= maximumUrls)
            continue;
        const QUrl url = decodedLink(line);
        if (url.isValid() && !url.scheme().isEmpty())
            message.urls.append(url);
    }
    return message;
}

SingleInstance::Failure SingleInstance::sendToRunning(const QList<QUrl>& urls, bool instanceStarting) const
{
    QByteArray message(HandOverClient::header);
    for (const QUrl& url : urls)
        message += encodedLink(url) + '\n';
    message += '\n';
    const QByteArray path = QFile::encodeName(socketPath);
    switch (HandOverClient::send(path.constData(), message.constData(), size_t(message.size()),
        instanceStarting ? connectWindowMs : 0, replyTimeoutMs)) {
    case HandOverClient::Result::taken:
        return Failure::none;
    case HandOverClient::Result::tooLarge:
        return Failure::tooLarge;
    case HandOverClient::Result::rejected:
        return Failure::rejected;
    case HandOverClient::Result::notReached:
    case HandOverClient::Result::noAnswer:
        break;
    }
    return Failure::noAnswer;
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
            // Read as the running instance reads it from a later launch's message.
            urls.append(plainFileLink(argument.toUtf8()).value_or(withoutLocalHost(asUrl)));
            continue;
        }
        // Joined by hand: QDir takes a name starting with ':' for a resource, already absolute.
        const QString absolute = argument.startsWith(u'/') ? argument : base.path() + u'/' + argument;
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(absolute)));
    }
    return urls;
}

QStringList SingleInstance::argumentsFromSystem(
    int argc, const char* const* argv, const QByteArray& workingDirectory)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const QString text = QString::fromLocal8Bit(argument);
        if (argument.isValidUtf8() || argument.startsWith('-') || argument.contains("://")) {
            arguments << text;
            continue;
        }
        const QByteArray path = argument.startsWith('/') ? argument : workingDirectory + '/' + argument;
        arguments << ForeignNameLink::reachable(path).value_or(text);
    }
    return arguments;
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
