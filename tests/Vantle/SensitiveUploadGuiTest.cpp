// The check before upload end to end, with real text recognition and a real S3 server: a shot with
// an e-mail address leaves covered after "Hide all", nothing leaves after the bar's close, and a
// shot that could not be read asks before anything leaves.
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/Sensitive/SensitiveBar.h"
#include "KivPlus/Sensitive/SensitiveFlow.h"
#include "KivShell/Uploads/Uploader.h"
#include "MotoS3.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SensitiveUploadGuiTestLocal {

// Where the address is drawn; black on white at a size recognition reads at once.
const QRect addressBox(40, 120, 820, 60);

// Draws both lines at fixed places, so darkShare knows where the address lies and the tests know
// which pixels must stay white.
ShotPtr addressShot()
{
    QImage image(QSize(900, 300), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(40, 40, 820, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Invoice for March"));
    painter.drawText(
        addressBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mail: ann.lee@example.com"));
    // Ends the painting before the image goes into the Shot, because copying a QImage that is
    // still being painted on forces a deep copy.
    painter.end();
    return std::make_shared<Shot>(image, 1.0);
}

// The share of the address's box that is (nearly) black.
double darkShare(const QImage& image)
{
    // Counts every second pixel: bottom() is 179, so y runs from 136 to 168 (17 rows) and x from
    // 160 to 518 (180 columns), 3060 samples in all. The count is fixed by the box, so the
    // division below cannot meet a zero.
    int dark = 0;
    int all = 0;
    // The address itself, right of "Mail: ".
    for (int y = addressBox.top() + 16; y < addressBox.bottom() - 10; y += 2)
        for (int x = 160; x < 520; x += 2) {
            ++all;
            // Grey below 40 is nearly black. White paper between the strokes and most smoothed
            // edges fail this, which keeps plain text well apart from a solid cover.
            if (qGray(image.pixel(x, y)) < 40)
                ++dark;
        }
    return double(dark) / all;
}

// Sends the program's upload hook through a counter into a real Uploader and a test S3 server. A
// test can therefore tell an upload that was never started (sent) from one that did not arrive
// (moto->keys()).
struct BeforeUpload : ::testing::Test {
    std::unique_ptr<MotoS3> moto;
    QTemporaryDir data;
    // Declared after moto and data, so it is destroyed before the server and the folder it works
    // with.
    std::unique_ptr<Uploader> uploader;
    int sent = 0;

    void SetUp() override
    {
        moto = std::make_unique<MotoS3>();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(moto->error().isEmpty())
            << "the S3 test server is needed: " << moto->error().toStdString();
        S3Config config;
        config.endpoint = moto->endpoint;
        config.bucket = moto->bucket;
        config.region = moto->region;
        config.accessKey = moto->full.accessKey;
        config.secretKey = moto->full.secretKey;
        // Keeps the bucket in the path, so no host name of its own has to resolve for it.
        config.pathStyle = true;
        // The lambda holds its own copy of config, since the local one ends with SetUp.
        uploader = std::make_unique<Uploader>(data.path(), [config] { return config; });
        // Captures this, so TearDown has to clear the hook before the fixture goes away.
        Kiv::shared().upload = [this](const QString& file, std::function<void(UploadResult)> done) {
            ++sent;
            uploader->upload(file, std::move(done));
        };
        // darkShare recognises a cover by its darkness, so the style has to be the solid one.
        AppSettings::shared().setRedactStyle(RedactStyle::solid);
        AppSettings::shared().setScanSensitiveBeforeUpload(true);
        SensitiveFlow::install();
        EditorHooks::shared().beforeUpload = &KivPlus::checkBeforeUpload;
    }
    void TearDown() override
    {
        for (EditorWindowController* editor : EditorWindowController::openEditors()) {
            // Set before close(), so the decision is already there when the window handles the
            // closing.
            editor->window()->closeDecided = true;
            editor->window()->close();
        }
        // Lets queued work finish while the hooks and the uploader still exist; only then are they
        // reset.
        TestSupport::drainMainQueue();
        EditorHooks::shared() = EditorHooks {};
        Kiv::shared().upload = {};
    }
    // Opens a new editor, starts its upload and waits up to 60 seconds for the bar, as real
    // recognition runs first. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value, so callers test the bar again before using it.
    EditorWindowController* uploadShot()
    {
        EditorWindowController* editor
            = EditorWindowController::present(EditorDocument::create(addressShot()));
        editor->uploadAndCopyLink();
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return SensitiveFlow::shared().bar(*editor) != nullptr; }, std::chrono::seconds(60)))
            << "the bar did not show";
        return editor;
    }
};

} // namespace SensitiveUploadGuiTestLocal

using namespace SensitiveUploadGuiTestLocal;

TEST_F(BeforeUpload, HideAllSendsTheCoversAndCloseSendsNothing)
{
    EditorWindowController* closed = uploadShot();
    SensitiveBar* bar = SensitiveFlow::shared().bar(*closed);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->shownMessage(), QStringLiteral("Found 1 sensitive item"));
    bar->closeButton()->click();
    // The condition never holds, so this waits the full 1.5 seconds and gives a late upload time
    // to show itself.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(sent, 0) << "the close button drops the upload";
    EXPECT_TRUE(moto->keys().isEmpty());

    EditorWindowController* covered = uploadShot();
    bar = SensitiveFlow::shared().bar(*covered);
    ASSERT_TRUE(bar);
    bar->hideAllButton()->click();
    // The closed editor left the bucket empty, so the single key can only belong to the covered
    // shot.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return moto->keys().size() == 1; }, std::chrono::seconds(30)));
    const std::optional<MotoS3::Object> object = moto->object(moto->keys().first());
    ASSERT_TRUE(object);
    const QImage stored = QImage::fromData(object->body);
    ASSERT_EQ(stored.size(), QSize(900, 300));
    // The control for the next check: if the bare text were already this dark, a dark result would
    // prove no cover.
    EXPECT_LT(darkShare(addressShot()->image), 0.5) << "the address is text on white";
    EXPECT_GT(darkShare(stored), 0.95) << "the object read back carries the cover";
    // This point lies above the address box, which starts at y 120, so a cover spread over the
    // whole image would be caught here.
    EXPECT_EQ(stored.pixelColor(450, 60), QColor(Qt::white)) << "the rest is not covered";
}

TEST_F(BeforeUpload, AShotThatCannotBeReadAsksAndSendsNothingOnClose)
{
    // Language data that cannot be loaded: recognition fails, which is not "nothing found".
    QTemporaryDir broken;
    // The files exist but are empty, so the data is found and then fails to load.
    for (const char* name : { "eng.traineddata", "vie.traineddata" })
        TestSupport::writeFile(broken.filePath(QLatin1String(name)), QByteArray());
    // Tesseract looks for its language data here, so it is set before the first shot is opened.
    qputenv("TESSDATA_PREFIX", QFile::encodeName(broken.path()));

    EditorWindowController* editor = uploadShot();
    SensitiveBar* bar = SensitiveFlow::shared().bar(*editor);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->shownMessage(), QStringLiteral("Couldn't check this shot for sensitive info"));
    // Nothing was recognised, so there is nothing to cover; the bar offers only to skip the check
    // or to close.
    EXPECT_FALSE(bar->hideAllButton());
    ASSERT_TRUE(bar->skipButton());
    bar->closeButton()->click();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(moto->keys().isEmpty()) << "nothing uploaded";

    // A new editor, because the first one's upload was dropped with its bar. The bucket is still
    // empty, so one key means this shot went through.
    editor = uploadShot();
    SensitiveFlow::shared().bar(*editor)->skipButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return moto->keys().size() == 1; }, std::chrono::seconds(30)))
        << "\"Upload as is\" lets it go";
    qunsetenv("TESSDATA_PREFIX");
}
