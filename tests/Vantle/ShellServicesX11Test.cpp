// The clipboard reader of the running program under a real X server: it decodes off the main
// thread and says there whether the image has see-through pixels, so that opening a large
// transparent-capable image does not look at every pixel on the main thread.
#include "Vantle/ShellServices.h"

#include "KivKit/Image/ImageCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

std::optional<ShellServices::ClipboardRead> readClipboard(const ShellServices& services)
{
    std::optional<ShellServices::ClipboardRead> read;
    services.clipboardImage([&](ShellServices::ClipboardRead r) { read = std::move(r); });
    QElapsedTimer waited;
    waited.start();
    while (!read && waited.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return read;
}

} // namespace

TEST(ShellServicesX11Test, TheClipboardReaderSaysWhetherTheImageIsSeeThrough)
{
    const ShellServices services = ShellServices::standard();
    struct Row {
        const char* name;
        QImage::Format format;
        // The alpha of one pixel in an otherwise opaque image.
        int alpha;
        bool transparent;
    };
    const Row rows[] = {
        { "opaque pixels in an image with alpha", QImage::Format_ARGB32, 255, false },
        { "one see-through pixel", QImage::Format_ARGB32, 0, true },
        { "one half-covered pixel", QImage::Format_ARGB32, 128, true },
        { "no alpha at all", QImage::Format_RGB32, 255, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(1920, 1080, row.format);
        image.fill(Qt::darkCyan);
        image.setPixel(1900, 1070, qRgba(0, 0, 0, row.alpha));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), ImageCodec::pngData(image, 72).value_or(QByteArray()));
        QGuiApplication::clipboard()->setMimeData(data);
        const auto read = readClipboard(services);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->image);
        EXPECT_EQ(read->image->size(), image.size());
        ASSERT_TRUE(read->transparent);
        EXPECT_EQ(*read->transparent, row.transparent);
    }
}
