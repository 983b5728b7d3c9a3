// The upload road's costs: signing, hashing an 8 MB shot (ours and Qt's side by side), our side of
// an upload (read, hash, sign, start), the server's answer to the link on the clipboard, the
// thumbnail, share encoding of a 3840×2160 screenshot and loading 1,000 upload records.
#include "KivKit/Clipboard/Clipboard.h"
#include "KivShell/Uploads/SigV4.h"
#include "KivShell/Uploads/Uploader.h"
#include "Platform/Digest.h"
#include "Vantle/Share/ShareEncoding.h"

#include "BenchImages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace UploadBenchLocal {

// A 3840×2160 shot whose PNG is about 8 MB: flat areas with a noisy photo in part of it.
const QByteArray& bigPng()
{
    static const QByteArray bytes = [] {
        QImage image = BenchImages::uiLike(3840, 2160);
        QRandomGenerator random(7);
        for (int y = 200; y < 1600; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 300; x < 3700; ++x) {
                const int base = (x + y) % 256;
                line[x] = qRgb(base, (base + int(random.bounded(24))) % 256,
                    (255 - base + int(random.bounded(24))) % 256);
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 1);
        return png;
    }();
    return bytes;
}

void BM_SigV4Sign(benchmark::State& state)
{
    const SigV4::Headers headers { { QStringLiteral("Content-Type"), QStringLiteral("image/png") },
        { QStringLiteral("Cache-Control"), QStringLiteral("public, max-age=31536000") } };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString hash = SigV4::sha256Hex(QByteArrayLiteral("body"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SigV4::sign(QStringLiteral("PUT"), QStringLiteral("shots.s3.eu-west-1.amazonaws.com"),
                QStringLiteral("/2025-01-02-030405-abcdef.png"), {}, headers, hash,
                QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), QStringLiteral("eu-west-1"),
                QStringLiteral("s3"), now));
    }
}
BENCHMARK(BM_SigV4Sign)->Unit(benchmark::kMicrosecond);

void BM_Sha256_8MB_Ours(benchmark::State& state)
{
    const QByteArray bytes = bigPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(Digest::sha256(bytes));
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_Sha256_8MB_Ours)->Unit(benchmark::kMillisecond);

void BM_Sha256_8MB_Qt(benchmark::State& state)
{
    const QByteArray bytes = bigPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}
BENCHMARK(BM_Sha256_8MB_Qt)->Unit(benchmark::kMillisecond);

// Read, hash and sign on the worker: everything before the request is handed to the network.
void BM_PrepareUpload_8MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bigPng());
    out.close();
    S3Config config;
    config.endpoint = QStringLiteral("https://s3.example.com");
    config.bucket = QStringLiteral("shots");
    config.region = QStringLiteral("eu-west-1");
    config.accessKey = QStringLiteral("AK");
    config.secretKey = QStringLiteral("secret");
    for (auto _ : state)
        benchmark::DoNotOptimize(Uploader::prepareUpload(file, config, QDateTime::currentDateTimeUtc()));
}
BENCHMARK(BM_PrepareUpload_8MB)->Unit(benchmark::kMillisecond);

// From the moment a local server writes its 200 to the moment the link is on the clipboard, with
// 200 earlier uploads in the list (which is saved on the way).
void BM_AnswerToClipboard(benchmark::State& state)
{
    QTemporaryDir dir;
    QJsonArray earlier;
    for (int i = 0; i < 200; ++i) {
        earlier.append(UploadRecord { QUuid::createUuid(), QUrl(QStringLiteral("https://cdn/x%1.png").arg(i)),
            QStringLiteral("x.png"), QStringLiteral("b"), QString(), QStringLiteral("x.png"),
            QDateTime::currentDateTimeUtc(), std::nullopt }
                           .toJson());
    }
    QFile list(dir.filePath(QStringLiteral("uploads.json")));
    list.open(QIODevice::WriteOnly);
    list.write(QJsonDocument(earlier).toJson(QJsonDocument::Compact));
    list.close();
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray(1000, 'x'));
    out.close();

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QElapsedTimer clock;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        auto seen = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, seen, &clock] {
            *seen += socket->readAll();
            const qsizetype end = seen->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const qsizetype at = seen->toLower().indexOf("content-length:");
            const qsizetype length
                = at < 0 ? 0 : seen->mid(at + 15, seen->indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (seen->size() < end + 4 + length)
                return;
            seen->clear();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            socket->flush();
            clock.start();
        });
    });
    S3Config config;
    config.endpoint = QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort());
    config.bucket = QStringLiteral("b");
    config.region = QStringLiteral("us-east-1");
    config.accessKey = QStringLiteral("AK");
    config.secretKey = QStringLiteral("secret");
    Uploader uploader(dir.path(), [config] { return config; });
    for (auto _ : state) {
        bool done = false;
        double seconds = 0;
        uploader.upload(file, [&](UploadResult result) {
            if (const auto link = result.link())
                Clipboard::copyString(QString::fromUtf8(link->toEncoded()));
            seconds = clock.nsecsElapsed() / 1e9;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime(seconds);
        if (!uploader.records().isEmpty())
            uploader.remove(uploader.records().first());
    }
}
BENCHMARK(BM_AnswerToClipboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Thumbnail_4K(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray bytes = bigPng();
    for (auto _ : state) {
        const std::optional<QString> path = Uploader::makeThumbnail(bytes, dir.path());
        if (path)
            QFile::remove(*path);
    }
}
BENCHMARK(BM_Thumbnail_4K)->Unit(benchmark::kMillisecond);

void BM_ShareEncoding_4K(benchmark::State& state)
{
    const QImage screen = BenchImages::uiLike(3840, 2160);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShareEncoding::encode(screen, 2.0));
}
BENCHMARK(BM_ShareEncoding_4K)->Unit(benchmark::kMillisecond);

void BM_LoadThousandRecords(benchmark::State& state)
{
    QTemporaryDir dir;
    QJsonArray array;
    for (int i = 0; i < 1000; ++i) {
        UploadRecord record { QUuid::createUuid(),
            QUrl(QStringLiteral("https://cdn.example.com/shots/2025-01-02-030405-abc%1.png").arg(i)),
            QStringLiteral("shots/2025-01-02-030405-abcdef.png"), QStringLiteral("shots"),
            QStringLiteral("https://s3.example.com"), QStringLiteral("Shot 2025-01-02 03.04.05.png"),
            QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
            dir.filePath(QStringLiteral("UploadThumbs/%1.jpg").arg(i)) };
        array.append(record.toJson());
    }
    QFile list(dir.filePath(QStringLiteral("uploads.json")));
    list.open(QIODevice::WriteOnly);
    list.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    list.close();
    for (auto _ : state) {
        Uploader uploader(dir.path(), [] { return S3Config {}; });
        benchmark::DoNotOptimize(uploader.records().size());
    }
}
BENCHMARK(BM_LoadThousandRecords)->Unit(benchmark::kMillisecond);

} // namespace UploadBenchLocal
