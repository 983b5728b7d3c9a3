/*
 * Answers HTTP requests from inside the Qt event loop, driven by socket signals. Bytes from each
 * connection gather in `pending` until readFrom can cut a whole request out; it records the
 * request and passes it to answer, which asks the handler and schedules the reply on a timer.
 * Nothing moves unless events are processed, so a test has to keep the loop running while it waits
 * for a reply.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer()
    : server(new QTcpServer(this))
{
    // Calling an empty std::function throws, so a default is in place before the first request can
    // arrive.
    handler = [](const Request&) { return Response {}; };
    server->listen(QHostAddress::LocalHost, 0);
    connect(server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

TestHttpServer::~TestHttpServer()
{
    // The sockets go before the members their handlers use.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Deleting an open socket can emit disconnected; with its signals cut first, the handler
        // that edits `pending` does not run here.
        socket->disconnect();
        delete socket;
    }
}

quint16 TestHttpServer::port() const
{
    return server->serverPort();
}

QString TestHttpServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

TestHttpServer::Response TestHttpServer::json(int status, const QByteArray& body)
{
    return Response { status, { { "Content-Type", "application/json" } }, body };
}

void TestHttpServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = pending[socket];
    buffer += socket->readAll();
    // One read may bring several requests or only part of one, so whole requests are taken until
    // the rest is too short.
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank-line separator: with headerEnd 50 and Content-Length 10, 64 bytes are
        // needed. Until then the buffer stays as it is and the headers are parsed again on the
        // next read.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        requests.append(request);
        answer(socket, request);
    }
}

void TestHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const Response response = handler(request);
    if (response.delayMs < 0)
        return;
    if (response.hangUp) {
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(response.delayMs, this, [target] {
            if (target)
                target->abort();
        });
        return;
    }
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    // The full size is announced even when less follows: an incomplete 9-byte body sends 4 bytes,
    // and HEAD sends none.
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.incomplete)
        text += "Connection: close\r\n";
    text += "\r\n";
    const bool head = request.method == "HEAD";
    if (!head)
        text += response.incomplete ? response.body.left(response.body.size() / 2) : response.body;
    // The client may disconnect during the delay and the socket be deleted; the QPointer then
    // turns null.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(response.delayMs, this, [target, text, incomplete = response.incomplete] {
        if (!target)
            return;
        target->write(text);
        target->flush();
        if (incomplete)
            target->disconnectFromHost();
    });
}
