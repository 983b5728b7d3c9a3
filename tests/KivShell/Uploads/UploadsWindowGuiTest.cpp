// The uploads window over an uploader whose store is a small server of the test's own.
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/KivButton.h"
#include "KivShell/Uploads/UploadRowDelegate.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsModel.h"
#include "KivShell/Uploads/UploadsView.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace UploadsWindowGuiTestLocal {

// Holds what the window tests share: a local server as the store, a temporary data folder, and
// lists that catch toasts and requests for a settings page. A test changes config or the server's
// handler if it needs to, opens the window over chosen records, and then drives the view or the
// model directly.
class UploadsWindowGuiTest : public ::testing::Test {
protected:
    UploadsWindowGuiTest()
    {
        // The texts compared below are English, and the language is shared by the whole process,
        // so it is set here instead of being inherited from an earlier test.
        Lang::shared().setCurrent(AppLanguage::en);
        config.endpoint = server.baseURL();
        config.bucket = QStringLiteral("b");
        config.region = QStringLiteral("us-east-1");
        config.accessKey = QStringLiteral("AK");
        config.secretKey = QStringLiteral("S");
        Kiv& hub = Kiv::shared();
        // The hub outlives the fixture, so its hooks are kept here and put back by the destructor.
        savedToast = hub.toast;
        savedSettings = hub.showSettings;
        // A toast becomes one string, title and subtitle joined by a bar, with "-" for a missing
        // subtitle. Tests can then compare whole lists of toasts.
        hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts << title + QStringLiteral(" | ") + subtitle.value_or(QStringLiteral("-"));
        };
        hub.showSettings = [this](std::optional<QString> page) { settingsPages << page.value_or(QString()); };
    }
    ~UploadsWindowGuiTest() override
    {
        // The hooks installed by the constructor capture this fixture, so they must be gone before
        // it is.
        Kiv::shared().toast = savedToast;
        Kiv::shared().showSettings = savedSettings;
        // Both checks are needed: a test may end before a controller exists. The window goes while
        // the controller is still alive, and the controller in turn goes before the uploader it
        // refers to, because members are destroyed in reverse order.
        if (controller && controller->window())
            delete controller->window();
    }

    UploadRecord record(const QString& key, int minutesAgo) const
    {
        // Bucket and endpoint come from the current config, so the record belongs to the store
        // under test. For example, record("old.png", 60) gets a link ending in old.png and a UTC
        // date 3600 seconds back, with no thumbnail.
        return UploadRecord { QUuid::createUuid(), QUrl(QStringLiteral("https://cdn.example.com/") + key),
            key, config.bucket, config.endpoint, key,
            QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toTimeZone(QTimeZone::utc()),
            std::nullopt };
    }
    void open(const QList<UploadRecord>& records)
    {
        QJsonArray array;
        for (const UploadRecord& r : records)
            array.append(r.toJson());
        // The list must be on disk before the uploader is built over the same folder, since that
        // file is how the records reach it.
        TestSupport::writeFile(
            QDir(data.path()).filePath(QStringLiteral("uploads.json")), QJsonDocument(array).toJson());
        // The function returns the fixture's config as it is at the time of the call, so a test
        // can change config after opening and the uploader sees the change.
        uploader = std::make_unique<Uploader>(data.path(), [this] { return config; });
        controller = std::make_unique<UploadsWindowController>(*uploader);
        controller->show();
    }
    // Needs a controller, so open() or its equivalent comes first.
    UploadsView& view() { return *controller->view(); }
    int rows() { return view().list()->model()->rowCount(); }

    TestHttpServer server;
    QTemporaryDir data;
    S3Config config;
    std::unique_ptr<Uploader> uploader;
    std::unique_ptr<UploadsWindowController> controller;
    QStringList toasts;
    QStringList settingsPages;
    decltype(Kiv::toast) savedToast;
    decltype(Kiv::showSettings) savedSettings;
};

TEST_F(UploadsWindowGuiTest, EmptyStateOffersSetUpOnlyWhileNotConfigured)
{
    // One missing credential is enough to count as not configured; the other fields stay filled
    // in.
    config.secretKey.clear();
    open({});
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Uploaded images"));
    EXPECT_TRUE(view().emptyState()->isVisible());
    ASSERT_NE(view().setUpButton(), nullptr);
    EXPECT_EQ(view().setUpButton()->text(), QStringLiteral("Set up upload…"));
    view().setUpButton()->click();
    EXPECT_EQ(settingsPages, QStringList { QStringLiteral("upload") });

    config.secretKey = QStringLiteral("S");
    // The change of config sends no signal of its own here, so the test asks the view to rebuild
    // its texts and looks at the button afterwards.
    view().retranslate();
    EXPECT_EQ(view().setUpButton(), nullptr) << "gone once the store is configured";

    Lang::shared().setCurrent(AppLanguage::vi);
    // The title is read only after the work queued by the language change has run.
    TestSupport::drainMainQueue();
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Ảnh đã tải lên"));
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(UploadsWindowGuiTest, RowsFollowTheUploaderAndRemoveFromListSendsNothing)
{
    // QImage::save does not create folders, so the thumbnail's folder has to exist first.
    QDir(data.path()).mkpath(QStringLiteral("UploadThumbs"));
    UploadRecord older = record(QStringLiteral("old.png"), 60);
    older.thumbPath = QDir(data.path()).filePath(QStringLiteral("UploadThumbs/T.jpg"));
    // A real file on disk, so that its removal along with the row can be checked below.
    QImage(64, 44, QImage::Format_RGB32).save(*older.thumbPath, "JPEG");
    open({ record(QStringLiteral("new.png"), 1), older });
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(view().emptyState()->isVisible());

    // A finished upload elsewhere shows at the top without anything done in the window.
    server.handler = [](const TestHttpServer::Request&) { return TestHttpServer::Response { 200 }; };
    const QString file = QDir(data.path()).filePath(QStringLiteral("fresh.png"));
    TestSupport::writeFile(file, "x");
    std::optional<UploadResult> result;
    // The call returns before the upload ends; the callback fills result, and the wait below holds
    // the test until then.
    uploader->upload(file, [&](UploadResult r) { result = r; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(
        view().list()->model()->index(0, 0).data(UploadsModel::RecordRole).value<UploadRecord>().fileName,
        QStringLiteral("fresh.png"));

    // Drops the upload's own request from the log, so that the check for no requests speaks of the
    // removal alone.
    server.requests.clear();
    controller->model()->removeFromList(older);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(QFileInfo::exists(*older.thumbPath));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(UploadsWindowGuiTest, DeletionShowsASpinnerThenTheOutcome)
{
    const UploadRecord first = record(QStringLiteral("a.png"), 2);
    const UploadRecord second = record(QStringLiteral("b.png"), 3);
    open({ first, second });

    // Replaces the question to the user with a fixed answer, so no dialog holds up the test. Here
    // false stands for a cancelled deletion.
    view().ask = [](const UploadRecord&) { return false; };
    view().confirmDelete(first);
    EXPECT_TRUE(server.requests.isEmpty()) << "cancelled: nothing happens";
    EXPECT_EQ(rows(), 2);

    // The handler captures this by reference: setting it to 204 later turns the same handler from
    // refusing into accepting.
    int status = 500;
    server.handler = [&](const TestHttpServer::Request&) {
        TestHttpServer::Response slow { status, {}, "<Error><Code>InternalError</Code></Error>" };
        // The late answer leaves time to see the busy state, which is checked right after
        // confirmDelete() returns.
        slow.delayMs = 300;
        return slow;
    };
    view().ask = [](const UploadRecord&) { return true; };
    view().confirmDelete(first);
    EXPECT_TRUE(controller->model()->busy().contains(first.id)) << "a spinner in place of the trash";
    // Row 0 is the first record, which at two minutes old is newer than the second at three.
    EXPECT_TRUE(view().list()->model()->index(0, 0).data(UploadsModel::BusyRole).toBool());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->model()->busy().isEmpty(); }));
    EXPECT_EQ(rows(), 2) << "a refused deletion keeps the row";
    EXPECT_TRUE(view().banner()->isVisible());
    // The text joins the HTTP status with the Code element of the error body.
    EXPECT_EQ(view().banner()->text(), QStringLiteral("The server answered 500. InternalError"));

    status = 204;
    view().confirmDelete(second);
    // Checked while the answer is still being held back, so the banner left by the first deletion
    // must go at the start and not on success.
    EXPECT_FALSE(view().banner()->isVisible()) << "a new deletion clears the banner";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->model()->busy().isEmpty(); }));
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(view().banner()->isVisible());
}

TEST_F(UploadsWindowGuiTest, CopyButtonAnnouncesAndTheMenuCopiesSilently)
{
    const UploadRecord only = record(QStringLiteral("c d.png"), 1);
    open({ only });
    QListView* list = view().list();
    auto* delegate = qobject_cast<UploadRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex index = list->model()->index(0, 0);
    // Emitting the delegate's signal stands in for a mouse click, with no need for a position on
    // screen.
    emit delegate->clicked(index, UploadRowDelegate::Button::copy);
    // The key holds a space, so this also shows that the copied link is in encoded form, with "c
    // d.png" as "c%20d.png".
    const QString link = QString::fromUtf8(only.link.toEncoded());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Link copied | ") + link });

    // Without this the link from the first copy would still be there and the next check would
    // prove nothing.
    QGuiApplication::clipboard()->clear();
    // With false the link is copied without a toast, so the count stays at 1.
    view().copyLink(only, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(toasts.size(), 1);

    // The buttons sit in the row, right-aligned, and each says what it does.
    const QRect row = list->visualRect(index);
    // Goes both ways: the centre of the rectangle given for a button must be found again as that
    // same button.
    EXPECT_EQ(UploadRowDelegate::buttonAt(row,
                  UploadRowDelegate::buttonRect(row, UploadRowDelegate::Button::remove).center().toPoint()),
        UploadRowDelegate::Button::remove);
    EXPECT_EQ(UploadRowDelegate::help(UploadRowDelegate::Button::open), QStringLiteral("Open in browser"));
}

TEST_F(UploadsWindowGuiTest, AListReadOnlyInPartIsToldAboveTheRows)
{
    // A list cut short by a crash showed "No uploads yet", as if nothing had ever been uploaded.
    const QByteArray whole = QJsonDocument(QJsonArray { record(QStringLiteral("a.png"), 5).toJson(),
                                               record(QStringLiteral("b.png"), 1).toJson() })
                                 .toJson();
    const QString file = QDir(data.path()).filePath(QStringLiteral("uploads.json"));
    // Cutting 40 bytes off the end breaks the second record and leaves the array unclosed, while
    // the first record is still whole.
    TestSupport::writeFile(file, whole.left(whole.size() - 40));
    Lang::shared().setCurrent(AppLanguage::vi);
    // Built by hand because open() would write a well-formed list over the cut one.
    uploader = std::make_unique<Uploader>(data.path(), [this] { return config; });
    controller = std::make_unique<UploadsWindowController>(*uploader);
    controller->show();
    // English is back before the checks, yet the banner is expected in Vietnamese, the language in
    // force when the window was opened.
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_TRUE(view().banner()->isVisible());
    EXPECT_EQ(view().banner()->text(),
        QStringLiteral("Không đọc được một số ảnh đã tải lên trước đây. Danh sách cũ vẫn được giữ ở ") + file
            + QStringLiteral("."));
    // Opening the window must leave the damaged file byte for byte as it was, since it is the only
    // copy of the old list.
    EXPECT_EQ(TestSupport::readFile(file), whole.left(whole.size() - 40)) << "nothing written over it yet";
}

} // namespace UploadsWindowGuiTestLocal
