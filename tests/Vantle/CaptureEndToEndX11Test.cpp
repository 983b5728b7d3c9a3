// The program from a link to the clipboard, against a real X server: a full-screen capture puts
// exactly the screen's pixels on the clipboard, and a window capture the active window's.
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11ScreenSource.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window painted with a pattern that no two nearby pixels share.
class PatternWindow : public QWidget {
public:
    PatternWindow()
    {
        setWindowTitle(QStringLiteral("Pattern"));
        setGeometry(300, 200, 500, 300);
    }

    static QRgb colorAt(int x, int y) { return qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, colorAt(x, y));
        }
        QPainter(this).drawImage(0, 0, image);
    }
};

class CaptureEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the vantle target first";
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == &window; }));
        // Let the window manager and the window finish drawing.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        if (vantle.state() != QProcess::NotRunning) {
            vantle.terminate();
            vantle.waitForFinished(5000);
        }
    }

    // Starts the program with the link; the image it copies, once it is on the clipboard.
    std::optional<QImage> copiedImageFor(const QString& link)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        vantle.setProcessEnvironment(environment);
        vantle.setProcessChannelMode(QProcess::ForwardedChannels);
        vantle.start(program, { link });
        if (!vantle.waitForStarted())
            return std::nullopt;
        std::optional<QImage> image;
        TestSupport::waitUntil(
            [&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                if (data && data->hasImage())
                    image = qvariant_cast<QImage>(data->imageData());
                return image && !image->isNull();
            },
            std::chrono::milliseconds(20000));
        return image;
    }

    QString program;
    QTemporaryDir runtime;
    QProcess vantle;
    PatternWindow window;
};

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    }
    return differing;
}

TEST_F(CaptureEndToEndX11Test, FullScreenLinkCopiesTheScreensPixels)
{
    const QImage screen = X11ScreenSource::grab(QRect(QPoint(0, 0), X11ScreenSource::rootSize()));
    ASSERT_FALSE(screen.isNull());
    const std::optional<QImage> copied = copiedImageFor(QStringLiteral("vantle://grab/fullscreen?then=copy"));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), screen.size());
    EXPECT_EQ(differingPixels(copied->convertToFormat(QImage::Format_RGB32), screen), 0);
}

TEST_F(CaptureEndToEndX11Test, WindowLinkCopiesTheActiveWindow)
{
    // Without the drop shadow the image is the window as it is on screen, decoration included.
    AppSettings::shared().setCaptureWindowShadow(false);
    const QPoint client = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const std::optional<QImage> copied = copiedImageFor(QStringLiteral("vantle://grab/window?then=copy"));
    ASSERT_TRUE(copied);
    const QImage image = copied->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), window.frameGeometry().size());
    int differing = 0;
    for (int y = 0; y < window.height(); y += 3) {
        for (int x = 0; x < window.width(); x += 3) {
            const QPoint at = client + QPoint(x, y);
            if (!image.rect().contains(at)
                || (image.pixel(at) & 0xFFFFFFu) != (PatternWindow::colorAt(x, y) & 0xFFFFFFu))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
