/*
 * Runs the S3 test server as a python3 child process and talks to it in lines of JSON: commands go
 * to its standard input, answers come from its standard output. The first line it prints carries
 * the endpoint, the bucket and the keys, or an error. After that each command is answered by one
 * line, so calls must follow one another. A failed start leaves `failure` set, and every later
 * question then returns nothing.
 */
#include "MotoS3.h"

#include "TestPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace MotoS3Local {

constexpr int startTimeoutMs = 90'000;
constexpr int answerTimeoutMs = 30'000;

// Looks for a buffered line before checking the state, so the last words of a process that has
// already ended are still read. The timeout applies to each wait for more data, not to the whole
// line.
std::optional<QByteArray> readLine(QProcess& process, int timeoutMs)
{
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    return process.readLine().trimmed();
}

MotoS3::Key keyFrom(const QJsonObject& object)
{
    return MotoS3::Key { object.value(QStringLiteral("accessKey")).toString(),
        object.value(QStringLiteral("secretKey")).toString() };
}

} // namespace MotoS3Local

MotoS3::MotoS3()
    : process(std::make_unique<QProcess>())
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        failure = QStringLiteral("python3 is not on PATH, so moto (the S3 test server) cannot run");
        return;
    }
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output carries the protocol, so the server's log is kept out of it and thrown away.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(python, { QString::fromUtf8(vantleMotoScript) });
    const std::optional<QByteArray> line = MotoS3Local::readLine(*process, MotoS3Local::startTimeoutMs);
    const QJsonObject info = line ? QJsonDocument::fromJson(*line).object() : QJsonObject();
    if (info.contains(QStringLiteral("error"))) {
        failure = info.value(QStringLiteral("error")).toString();
        return;
    }
    endpoint = info.value(QStringLiteral("endpoint")).toString();
    // Also catches no line at all and a line that is not JSON, since both leave `info` empty.
    if (endpoint.isEmpty()) {
        failure = QStringLiteral("moto (the S3 test server) did not start: is moto installed for python3?");
        return;
    }
    region = info.value(QStringLiteral("region")).toString();
    bucket = info.value(QStringLiteral("bucket")).toString();
    full = MotoS3Local::keyFrom(info.value(QStringLiteral("full")).toObject());
    noPut = MotoS3Local::keyFrom(info.value(QStringLiteral("noPut")).toObject());
}

MotoS3::~MotoS3()
{
    if (process->state() == QProcess::NotRunning)
        return;
    // End of input comes first, with ten seconds to finish; the kill is for a server that does
    // not.
    process->closeWriteChannel();
    if (!process->waitForFinished(10'000)) {
        process->kill();
        process->waitForFinished(5'000);
    }
}

std::optional<QByteArray> MotoS3::ask(const QByteArray& command)
{
    if (!failure.isEmpty() || process->state() != QProcess::Running)
        return std::nullopt;
    process->write(command + '\n');
    return MotoS3Local::readLine(*process, MotoS3Local::answerTimeoutMs);
}

QStringList MotoS3::keys()
{
    // No answer and an empty bucket both give an empty list.
    const std::optional<QByteArray> line = ask(QByteArrayLiteral(R"({"list": true})"));
    QStringList result;
    if (!line)
        return result;
    for (const QJsonValue& key :
        QJsonDocument::fromJson(*line).object().value(QStringLiteral("keys")).toArray())
        result << key.toString();
    return result;
}

std::optional<MotoS3::Object> MotoS3::object(const QString& key, QString* why)
{
    const QJsonObject command { { QStringLiteral("get"), key } };
    // Compact, because the indented form has line breaks and a command must be one line.
    const std::optional<QByteArray> line = ask(QJsonDocument(command).toJson(QJsonDocument::Compact));
    const QJsonObject answer = line ? QJsonDocument::fromJson(*line).object() : QJsonObject();
    // Tests that the body is present, not that it has content, so an object of zero bytes is still
    // found.
    if (!answer.contains(QStringLiteral("body"))) {
        if (why)
            *why = line ? answer.value(QStringLiteral("error")).toString() : QStringLiteral("no answer");
        return std::nullopt;
    }
    return Object { QByteArray::fromBase64(answer.value(QStringLiteral("body")).toString().toLatin1()),
        answer.value(QStringLiteral("contentType")).toString(),
        answer.value(QStringLiteral("cacheControl")).toString() };
}
