#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on a free loopback port, living in the test's event loop: it records
// every request and answers each through a handler the test sets. Answers may be slow (sent after
// a delay), incomplete (the connection closes mid-body) or never come.
class TestHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        // The request target exactly as sent ("/api/share/a%2Fb").
        QByteArray target;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Milliseconds before the answer is sent; negative: never answer.
        int delayMs = 0;
        // Close the connection after half the announced body.
        bool incomplete = false;
        // Close the connection without a word of answer (after the delay).
        bool hangUp = false;
    };

    TestHttpServer();
    ~TestHttpServer() override;

    quint16 port() const;
    QString baseURL() const;
    // Answers every request; the default answers 200 with no body.
    std::function<Response(const Request&)> handler;
    QList<Request> requests;

    static Response json(int status, const QByteArray& body);

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer* server;
    QMap<QTcpSocket*, QByteArray> pending;
};
