// The program from a link to an uploaded shot, against a real X server and a real S3 server:
// "then=upload" copies the link and the bucket holds exactly the PNG; the uploads window lists
// it and deletes it; with every log category on, the secret is in the Secret Service only.
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Uploads/Keychain.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsModel.h"
#include "KivShell/Uploads/UploadsView.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "MotoS3.h"
#include "Platform/X11ScreenSource.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UploadEndToEndX11TestLocal {

// Files under a folder whose bytes contain the text.
QStringList filesContaining(const QString& folder, const QByteArray& text)
{
    // The search goes down through subfolders and returns full paths, so a failed check names the
    // files that hold the text. An empty folder gives an empty list, as does one with no match.
    QStringList found;
    // Hidden is required for dot files and dot folders such as .config, which the iterator would
    // otherwise pass over. NoSymLinks leaves out linked files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The whole file is read in one piece, so a match can't be split between two blocks. A
        // file that doesn't open is skipped.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << path;
    }
    return found;
}

TEST(UploadEndToEndX11Test, LinkUploadsTheShotAndTheWindowDeletesIt)
{
    MotoS3 moto;
    ASSERT_TRUE(moto.error().isEmpty()) << "the S3 test server is needed: " << moto.error().toStdString();
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";

    AppSettings& settings = AppSettings::shared();
    settings.setS3Endpoint(moto.endpoint);
    settings.setS3Bucket(moto.bucket);
    settings.setS3Region(moto.region);
    settings.setS3AccessKey(moto.full.accessKey);
    settings.setS3PathStyle(true);
    // The secret goes to the keychain while the other values go to the settings. The check of the
    // folders further down depends on this split.
    ASSERT_TRUE(Keychain::set(moto.full.secretKey, S3Config::secretAccount));

    QProcessEnvironment logAll;
    // Turning on every category makes the later search of the log cover debug output too, not just
    // warnings.
    logAll.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=true"));
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("vantle.log"));
    VantleTest::AppUnderTest vantle;
    vantle.logTo(log);
    // Cleared first, so that a link left from before can't satisfy the wait below.
    QGuiApplication::clipboard()->clear();
    const QSize screen = X11ScreenSource::rootSize();
    ASSERT_TRUE(vantle.start({ QStringLiteral("vantle://grab/fullscreen?then=upload") }, logAll));
    ASSERT_TRUE(VantleTest::acceptLinkQuestion()) << "the link's question did not show";

    QString copied;
    // Each poll stores the clipboard text in copied, so the value that ends the wait is the one
    // compared with the bucket's key later. On timeout the message keeps only log lines with
    // "app.vantle", cut to the last 3000 characters.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            copied = QGuiApplication::clipboard()->text();
            return copied.startsWith(moto.endpoint);
        },
        std::chrono::seconds(40)))
        << "no link on the clipboard; the program said:\n"
        << QString::fromUtf8(TestSupport::readFile(log))
               .split(QLatin1Char('\n'))
               .filter(QStringLiteral("app.vantle"))
               .join(QLatin1Char('\n'))
               .right(3000)
               .toStdString();
    // The program must have ended before its log is searched and its uploads list is opened here,
    // so that neither is still being written.
    vantle.process().terminate();
    ASSERT_TRUE(vantle.process().waitForFinished(10000));

    const QStringList keys = moto.keys();
    // This has to stop the test on failure, because keys.first() below needs an entry.
    ASSERT_EQ(keys.size(), 1) << "exactly the one shot";
    EXPECT_EQ(copied, moto.endpoint + QLatin1Char('/') + moto.bucket + QLatin1Char('/') + keys.first());
    const std::optional<MotoS3::Object> stored = moto.object(keys.first());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->body.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(stored->contentType, QStringLiteral("image/png"));
    // Data that can't be decoded gives a null image of size 0 by 0, so this also proves that the
    // body is a readable picture of the full screen.
    EXPECT_EQ(QImage::fromData(stored->body).size(), screen);

    // Every log line of the run, every setting and every list file: none holds the secret.
    const QByteArray secret = moto.full.secretKey.toUtf8();
    // An empty log would pass the search for the secret without proving anything, so it is ruled
    // out first.
    EXPECT_FALSE(TestSupport::readFile(log).isEmpty()) << "the run logged with every category on";
    EXPECT_FALSE(TestSupport::readFile(log).contains(secret));
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME" })
        EXPECT_EQ(filesContaining(qEnvironmentVariable(variable), secret), QStringList()) << variable;
    EXPECT_EQ(Keychain::get(S3Config::secretAccount), moto.full.secretKey);

    // The uploads window over the list the program wrote: one row, deleted from the store.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle");
    Uploader uploader(
        data, [] { return S3Config::fromSettings(AppSettings::shared()); },
        [](std::function<void(Keychain::Answer)> done) {
            Keychain::readAsync(S3Config::secretAccount, std::move(done));
        });
    ASSERT_EQ(uploader.records().size(), 1);
    UploadsWindowController windows(uploader);
    windows.show();
    ASSERT_EQ(windows.view()->list()->model()->rowCount(), 1);
    // The replaced question answers yes at once, so confirmDelete goes on without a dialog that
    // nobody would click.
    windows.view()->ask = [](const UploadRecord&) { return true; };
    windows.view()->confirmDelete(uploader.records().first());
    // The deletion finishes later through the event loop. The row count, the bucket and the empty
    // state are checked only once the record has gone.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return uploader.records().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(windows.view()->list()->model()->rowCount(), 0);
    EXPECT_TRUE(moto.keys().isEmpty());
    EXPECT_TRUE(windows.view()->emptyState()->isVisible());

    windows.window()->close();
    // This comes last because the deletion above reads the secret from the same account.
    EXPECT_TRUE(Keychain::set(QString(), S3Config::secretAccount));
}

} // namespace UploadEndToEndX11TestLocal
