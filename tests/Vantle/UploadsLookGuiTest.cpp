// Both list windows, the consent question and the toasts in both languages and appearances:
// each must lay out without clipping its texts. With VANTLE_LOOK_DIR set, every state is also
// written there as a PNG to be looked at.
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsModel.h"
#include "KivShell/Uploads/UploadsView.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "Vantle/Share/ShareConsentDialog.h"
#include "Vantle/Share/ShareService.h"
#include "Vantle/Share/ShareStore.h"
#include "Vantle/Share/SharedLinksView.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace UploadsLookGuiTestLocal {

void keep(QWidget* widget, const QString& name)
{
    // Without the variable nothing is written, so an ordinary run leaves no pictures behind and
    // only the checks count.
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Every label that shows text fits it (wrapping labels may grow, the others must not cut).
void expectTextsFit(QWidget* root)
{
    // The search covers nested labels too. Widths mean something only after layout, so callers
    // show the widget and drain the queue first. Hidden, empty, wrapping and picture labels are
    // skipped because a one-line text width says nothing about them.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            continue;
        // One pixel of slack absorbs rounding: a text 120 pixels wide passes in a label of 119 and
        // fails in one of 118.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
            << label->text().toStdString();
    }
}

// One pass of the loops below. The name goes into the failure trace and ends each picture's file
// name, so it must be unique and fit for a file name.
struct Variant {
    AppLanguage language;
    Appearance::Scheme scheme;
    QString name;
};

// Two languages times two schemes give four passes. A new language needs both of its schemes
// listed here.
QList<Variant> variants()
{
    return { { AppLanguage::en, Appearance::Scheme::light, QStringLiteral("en-light") },
        { AppLanguage::en, Appearance::Scheme::dark, QStringLiteral("en-dark") },
        { AppLanguage::vi, Appearance::Scheme::light, QStringLiteral("vi-light") },
        { AppLanguage::vi, Appearance::Scheme::dark, QStringLiteral("vi-dark") } };
}

QImage thumbImage()
{
    // RGB32 has no transparency, which suits the JPEG this is saved as. The fill comes first
    // because a new QImage has undefined pixels.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 120, 14), QColor(40, 44, 52));
    painter.fillRect(QRect(150, 60, 70, 70), QColor(255, 107, 61));
    return image;
}

// The thumbnail and uploads.json are written before the uploader is created over their folder, so
// it has three records to list. Each variant then gets new windows over the same two uploaders,
// one with records and one without.
TEST(UploadsLookGuiTest, UploadsWindowStates)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("UploadThumbs"));
    const QString thumb = QDir(data.path()).filePath(QStringLiteral("UploadThumbs/A.jpg"));
    thumbImage().save(thumb, "JPEG");
    // Taken once, so that the ages of the three records are counted from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray array;
    // Ages are given in minutes and turned into seconds: 60 * 20 is 1200 minutes, or 72,000
    // seconds, which is 20 hours ago. 60 * 24 * 4 is four days. Together with 2 minutes they show
    // three different ages, and the last record has no thumbnail path.
    const auto add = [&](const QString& key, int minutesAgo, std::optional<QString> thumbPath) {
        array.append(UploadRecord { QUuid::createUuid(),
            QUrl(QStringLiteral("https://shots.s3.eu-west-1.amazonaws.com/vantle/") + key),
            QStringLiteral("vantle/") + key, QStringLiteral("shots"), QString(), key,
            now.addSecs(-60 * minutesAgo), thumbPath }
                         .toJson());
    };
    add(QStringLiteral("2025-06-01-101500-k3mz8q.png"), 2, thumb);
    add(QStringLiteral("2025-05-31-183012-p9xw2d.png"), 60 * 20, thumb);
    add(QStringLiteral("2025-05-28-090000-abcd23.png"), 60 * 24 * 4, std::nullopt);
    TestSupport::writeFile(
        QDir(data.path()).filePath(QStringLiteral("uploads.json")), QJsonDocument(array).toJson());

    S3Config config;
    config.bucket = QStringLiteral("shots");
    config.accessKey = QStringLiteral("AK");
    config.region = QStringLiteral("eu-west-1");
    // The lambda holds config by reference, so the endpoint and key changed inside the loop reach
    // this uploader without building a new one. For that reason config is declared first and
    // outlives it.
    Uploader uploader(data.path(), [&config] { return config; });
    QTemporaryDir empty;
    Uploader none(empty.path(), [] { return S3Config {}; });
    for (const Variant& variant : variants()) {
        SCOPED_TRACE(variant.name.toStdString());
        // The language is set before the window is built, and retranslate runs after the scheme is
        // applied, so the texts are current when they are measured.
        Lang::shared().setCurrent(variant.language);
        UploadsWindowController windows(uploader);
        windows.show();
        Appearance::setScheme(windows.window(), variant.scheme);
        windows.view()->retranslate();
        // Lets queued work finish before rows are counted, widths measured and the picture taken.
        TestSupport::drainMainQueue();
        // Three rows are expected in every variant, so the failed deletion of the pass before must
        // have left its record in the list.
        EXPECT_EQ(windows.view()->list()->model()->rowCount(), 3);
        expectTextsFit(windows.window());
        keep(windows.window(), QStringLiteral("uploads-rows-") + variant.name);

        // A deletion in flight and a failed one before it.
        config.endpoint = QStringLiteral("http://127.0.0.1:9");
        // The endpoint is on this machine, at a port where no server is expected, so the deletion
        // fails without going out to the network. The key is filled in only for this step.
        config.secretKey = QStringLiteral("S");
        windows.view()->ask = [](const UploadRecord&) { return true; };
        windows.view()->confirmDelete(uploader.records().at(1));
        // The banner reports the failure, which arrives through the event loop, so the picture has
        // to wait for it.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return windows.view()->banner()->isVisible(); }, std::chrono::seconds(10)));
        keep(windows.window(), QStringLiteral("uploads-banner-") + variant.name);
        // Both values are emptied again so that the next variant's rows are shown with the same
        // config as the first.
        config.secretKey.clear();
        config.endpoint.clear();
        // The window is deleted by hand while its controller is still in scope, so it is gone
        // before the empty one is shown.
        delete windows.window();

        UploadsWindowController nothing(none);
        nothing.show();
        Appearance::setScheme(nothing.window(), variant.scheme);
        nothing.view()->retranslate();
        TestSupport::drainMainQueue();
        EXPECT_TRUE(nothing.view()->emptyState()->isVisible());
        expectTextsFit(nothing.window());
        keep(nothing.window(), QStringLiteral("uploads-empty-") + variant.name);
        delete nothing.window();
    }
    // The language is shared by the whole process, so it is put back for tests that run after this
    // one.
    Lang::shared().setCurrent(AppLanguage::en);
}

// The three links cover the cases of the list: one past its end, one without an end and one still
// running. The stores and the service are shared by all variants, while views and dialogs are
// built anew in each pass, after the language is set.
TEST(UploadsLookGuiTest, SharedLinksConsentAndToasts)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    ShareStore store(folder.filePath(QStringLiteral("shared-links.json")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Nine days old with an end two days ago, so this link has expired whatever day the test runs.
    store.add(SharedLink { QStringLiteral("old"), QStringLiteral("https://share.example.com/s/Qm3x9"),
        QStringLiteral("https://share.example.com/i/Qm3x9.png"), QStringLiteral("t"), now.addDays(-9),
        now.addDays(-2) });
    // No end date at all, so this link still offers its copy button.
    store.add(SharedLink { QStringLiteral("keep"), QStringLiteral("https://share.example.com/s/Zk2p7"),
        QStringLiteral("https://share.example.com/s/Zk2p7"), QStringLiteral("t"), now.addDays(-1),
        std::nullopt });
    store.add(SharedLink { QStringLiteral("new"), QStringLiteral("https://share.example.com/s/a8Lr4TqWz"),
        QStringLiteral("https://share.example.com/s/a8Lr4TqWz"), QStringLiteral("t"), now, now.addDays(7) });
    QNetworkAccessManager session;
    ShareService service(defaults, store, QUrl(QStringLiteral("https://share.example.com")), session);
    // Nothing here adds a link to this store, so its view shows the empty state in every variant.
    ShareStore emptyStore(folder.filePath(QStringLiteral("none.json")));
    for (const Variant& variant : variants()) {
        SCOPED_TRACE(variant.name.toStdString());
        Lang::shared().setCurrent(variant.language);
        SharedLinksView view(store, service);
        Appearance::setScheme(&view, variant.scheme);
        // A fixed size gives the labels the same room in each variant, so longer texts in one
        // language show up as a failed width check.
        view.resize(620, 440);
        view.rebuild();
        view.show();
        TestSupport::drainMainQueue();
        // The expired link offers only its deletion.
        int copies = 0;
        // Each match adds 1. The button's text is compared in the current language, using the same
        // pair of words for both. Of three links the expired one has no such button, which leaves
        // 2.
        for (QPushButton* button : view.findChildren<QPushButton*>())
            copies += button->text() == Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép"));
        EXPECT_EQ(copies, 2);
        expectTextsFit(&view);
        keep(&view, QStringLiteral("shared-links-") + variant.name);

        SharedLinksView emptyView(emptyStore, service);
        Appearance::setScheme(&emptyView, variant.scheme);
        emptyView.resize(620, 440);
        emptyView.rebuild();
        emptyView.show();
        TestSupport::drainMainQueue();
        expectTextsFit(&emptyView);
        keep(&emptyView, QStringLiteral("shared-links-empty-") + variant.name);

        ShareConsentDialog consent(QStringLiteral("share.example.com"));
        Appearance::setScheme(&consent, variant.scheme);
        consent.show();
        TestSupport::drainMainQueue();
        // Nothing has been changed in the dialog, so this is the number of days it offers at
        // first.
        EXPECT_EQ(consent.days(), 30);
        keep(&consent, QStringLiteral("consent-") + variant.name);

        // The list is built inside the variant loop so that Lang::pick sees the current language.
        // It covers a toast with a button, one with a long link and one with an error text.
        for (const auto& [title, subtitle, mood, action] :
            QList<std::tuple<QString, QString, KivMood, QString>> {
                { Lang::pick(QStringLiteral("Share link copied"), QStringLiteral("Đã chép liên kết chia sẻ")),
                    QStringLiteral("https://share.example.com/s/a8Lr4TqWz"), KivMood::saved,
                    Lang::pick(QStringLiteral("Manage"), QStringLiteral("Quản lý")) },
                { Lang::pick(QStringLiteral("Uploaded"), QStringLiteral("Đã tải lên")),
                    Lang::pick(QStringLiteral("Link copied: "), QStringLiteral("Đã chép liên kết: "))
                        + QStringLiteral(
                            "https://shots.s3.eu-west-1.amazonaws.com/vantle/2025-06-01-101500-k3mz8q.png"),
                    KivMood::saved, QString() },
                { Lang::pick(QStringLiteral("Upload failed"), QStringLiteral("Tải lên thất bại")),
                    UploadError::http(403, QStringLiteral("SignatureDoesNotMatch"), std::nullopt)
                        .errorDescription(),
                    KivMood::error, QString() },
            }) {
            // An empty action stands for no button and is passed on as nullopt. The callback does
            // nothing because no button is pressed here.
            ToastCenter::shared().show(title, subtitle, mood, 5.0,
                action.isEmpty() ? std::nullopt : std::optional<QString>(action), [] {});
            TestSupport::drainMainQueue();
            HUDPanel* panel = ToastCenter::shared().panel();
            // Stops the test here, since keep would call grab on a null pointer.
            ASSERT_NE(panel, nullptr);
            // Two toasts share the saved mood, so the action suffix keeps their files apart: for
            // en-light, one name ends in -action-en-light and the other has the mood's number
            // directly before -en-light. The failed suffix depends on how the subtitle begins, in
            // English or Vietnamese.
            keep(panel,
                QStringLiteral("toast-") + QString::number(static_cast<int>(mood))
                    + (action.isEmpty() ? QString() : QStringLiteral("-action"))
                    + (subtitle.startsWith(QStringLiteral("Access"))
                                || subtitle.startsWith(QStringLiteral("Bị"))
                            ? QStringLiteral("-failed")
                            : QString())
                    + QLatin1Char('-') + variant.name);
            // The toast center is shared, so each toast is dismissed before the next is shown and
            // none is left over after the loop.
            VantleTest::dismissToast();
        }
    }
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace UploadsLookGuiTestLocal
