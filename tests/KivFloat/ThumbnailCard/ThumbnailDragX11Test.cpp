#include "KivFloat/ThumbnailCard/ThumbnailCard.h"
#include "KivFloat/ThumbnailCard/ThumbnailCountdown.h"
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"
#include "ManualClock.h"
#include "Platform/PrivateTemp.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The user's hand: pointer and keys through XTest on a connection of its own, so that it can go
// on while the application sits in its drag loop.
class Hand {
public:
    Hand()
        : connection(xcb_connect(nullptr, nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Hand() { xcb_disconnect(connection); }
    void move(QPointF logical)
    {
        const QPoint at = (logical * qApp->devicePixelRatio()).toPoint();
        xcb_test_fake_input(
            connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0);
        settle();
    }
    void button(bool down)
    {
        xcb_test_fake_input(
            connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        settle();
    }
    void escape()
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xff1b);
        if (codes && codes[0] != XCB_NO_SYMBOL) {
            xcb_test_fake_input(connection, XCB_KEY_PRESS, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(connection, XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        free(codes);
        xcb_key_symbols_free(symbols);
        settle();
    }
    // Moves in steps, as a hand does, so that every window on the way sees the pointer.
    void glide(QPointF from, QPointF to, int steps = 12)
    {
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (double(i) / steps));
    }

private:
    void settle()
    {
        xcb_flush(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    xcb_connection_t* connection;
    xcb_window_t root = 0;
};

struct DragOut : ::testing::Test {
    ManualClock clock;
    QProcess target;
    QByteArray output;
    std::unique_ptr<ThumbnailStack> stack;

    // Set once the target has seen the drag come in; the hand waits for it before it lets go.
    std::shared_ptr<std::atomic<bool>> entered = std::make_shared<std::atomic<bool>>(false);
    // Runs on the main thread (inside the drag) when the target has seen the drag come in.
    std::function<void()> onEnter;

    void startTarget(const QString& mode)
    {
        *entered = false;
        target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&target, &QProcess::readyReadStandardOutput, [this] {
            output += target.readAllStandardOutput();
            if (output.contains("enter\n") && !*entered) {
                *entered = true;
                if (onEnter)
                    onEnter();
            }
        });
        target.start(QStringLiteral(DROP_TARGET), { mode });
        ASSERT_TRUE(target.waitForStarted());
        ASSERT_TRUE(
            TestSupport::waitUntil([this] { return output.contains("ready\n"); }, std::chrono::seconds(10)));
    }
    ThumbnailItem* showCard(ImageFormatChoice format, QImage image = {})
    {
        AppSettings::shared().setImageFormat(format);
        ThumbnailItem::Environment env { &clock, [] { return QCursor::pos(); },
            [] { return QGuiApplication::primaryScreen()->availableGeometry(); }, false };
        stack = std::make_unique<ThumbnailStack>(env);
        if (image.isNull()) {
            image = QImage(320, 200, QImage::Format_RGB32);
            image.fill(QColor(40, 90, 160));
        }
        stack->add(std::make_shared<Shot>(image, 2.0));
        ThumbnailItem* card = stack->items().last();
        TestSupport::waitUntil([card] { return card->panel()->isVisible(); });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return card;
    }
    QPointF thumbnailCentre(ThumbnailItem* card)
    {
        auto* view = static_cast<ThumbnailCard*>(card->panel()->content());
        return QPointF(view->mapToGlobal(view->thumbnailRowRect().center().toPoint()));
    }
    // Presses on the card, drags past the threshold to the target, and lets go (or presses
    // Escape first).
    void drag(ThumbnailItem* card, bool cancel, const std::function<bool()>& done)
    {
        const QPointF start = thumbnailCentre(card);
        const QPointF over(250, 250);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread hand([start, over, cancel, finished, entered = entered] {
            Hand h;
            h.move(start);
            h.button(true);
            h.glide(start, start + QPointF(-8, -8), 4);
            h.glide(start + QPointF(-8, -8), over, 16);
            // On a busy machine the drag may start only after the glide: the pointer keeps moving
            // over the target until the target has seen it come in (5 s at the most), and a few
            // moves more let its answer come back before the button goes up.
            for (int step = 0; step < 125 && !*entered; ++step)
                h.move(over + QPointF(step % 2, 0));
            for (int step = 1; step <= 3; ++step)
                h.move(over + QPointF(step, step));
            if (cancel)
                h.escape();
            h.button(false);
            *finished = true;
        });
        TestSupport::waitUntil([&] { return *finished && done(); }, std::chrono::seconds(8));
        hand.join();
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    void TearDown() override
    {
        AppSettings::shared().setImageFormat(ImageFormatChoice::png);
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(3000);
        }
    }
};

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

TEST_F(DragOut, DroppingOnAnotherApplicationDeliversThePrivateFileAndClosesTheCard)
{
    struct Row {
        ImageFormatChoice format;
        const char* mime;
        const char* ext;
    };
    for (const Row& row : { Row { ImageFormatChoice::png, "image/png", ".png" },
             Row { ImageFormatChoice::jpeg, "image/jpeg", ".jpg" } }) {
        SCOPED_TRACE(row.mime);
        output.clear();
        startTarget(QStringLiteral("accept"));
        ThumbnailItem* card = showCard(row.format);
        QPointer<ThumbnailItem> alive(card);
        drag(card, false, [&] { return output.contains("drop\n") && (!alive || alive->isClosed()); });
        ASSERT_TRUE(output.contains("drop\n")) << output.constData();
        EXPECT_TRUE(!alive || alive->isClosed()) << "an accepted drop closes the card";

        QString url;
        QMap<QString, QString> hashes;
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("url "))
                url = QString::fromUtf8(line.mid(4));
            if (line.startsWith("type ")) {
                const QList<QByteArray> parts = line.split(' ');
                hashes.insert(QString::fromUtf8(parts[1]), QString::fromLatin1(parts[3]));
            }
        }
        const QString file = QUrl(url).toLocalFile();
        EXPECT_TRUE(file.startsWith(PrivateTemp::folder() + QStringLiteral("/Vantle-drag-")))
            << file.toStdString();
        EXPECT_TRUE(file.endsWith(QLatin1String(row.ext)));
        const QByteArray bytes = TestSupport::readFile(file);
        EXPECT_EQ(hashes.value(QString::fromLatin1(row.mime)), md5(bytes)) << "the bytes travel with the URL";
        const QImage decoded = QImage::fromData(bytes);
        EXPECT_EQ(decoded.size(), QSize(320, 200));
        EXPECT_EQ(std::lround(decoded.dotsPerMeterX() * 0.0254), 144);
        target.waitForFinished(3000);
        stack.reset();
    }
}

TEST_F(DragOut, RefusedOrCancelledDragsLeaveTheCardCounting)
{
    struct Row {
        const char* mode;
        bool cancel;
    };
    for (const Row& row : { Row { "refuse", false }, Row { "accept", true } }) {
        SCOPED_TRACE(row.mode);
        output.clear();
        startTarget(QString::fromLatin1(row.mode));
        ThumbnailItem* card = showCard(ImageFormatChoice::png);
        drag(card, row.cancel, [] { return true; });
        EXPECT_FALSE(output.contains("drop\n"));
        EXPECT_FALSE(card->isClosed());
        EXPECT_TRUE(card->isCounting());
        target.kill();
        target.waitForFinished(3000);
        stack->closeAll();
        clock.advance(1);
        stack.reset();
    }
}

// A full screen with a photo in a window: detail that compresses badly, as real screens have.
QImage screenLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.end();
    // A photo in a window: detail that compresses badly, as real screens have.
    quint32 noise = 12345;
    for (int y = 80; y < height - 80; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 200; x < width - 200; ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = qRgb(int(noise >> 24), int((noise >> 16) & 0xff), int((noise >> 8) & 0xff));
        }
    }
    return image;
}

// A full 4K screen: its PNG is far larger than one X request may carry, so it must travel in
// pieces (it once arrived as 0 bytes while a small shot arrived whole).
TEST_F(DragOut, AFull4KShotArrivesWholeAsPngBytes)
{
    startTarget(QStringLiteral("accept"));
    ThumbnailItem* card = showCard(ImageFormatChoice::png, screenLike(3840, 2160));
    QPointer<ThumbnailItem> alive(card);
    drag(card, false, [&] { return output.contains("drop\n") && (!alive || alive->isClosed()); });
    target.waitForFinished(15000);
    output += target.readAllStandardOutput();
    ASSERT_TRUE(output.contains("drop\n")) << output.constData();
    QString url;
    QByteArray pngLine;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("url "))
            url = QString::fromUtf8(line.mid(4));
        if (line.startsWith("type image/png "))
            pngLine = line;
    }
    const QByteArray file = TestSupport::readFile(QUrl(url).toLocalFile());
    ASSERT_GT(file.size(), 16 * 1024 * 1024) << "the shot's PNG is larger than one X request";
    ASSERT_FALSE(pngLine.isEmpty()) << output.constData();
    const QList<QByteArray> parts = pngLine.split(' ');
    EXPECT_EQ(parts.value(2).toLongLong(), file.size()) << "the drop received the whole image";
    EXPECT_EQ(QString::fromLatin1(parts.value(3)), md5(file)) << "the bytes are the shot's PNG";
    stack.reset();
}

// A person takes longer over the other program than the card's count lasts: the pointer left the
// card when the drag began, the count ran out meanwhile, and the card (the drag's source) went
// away, taking the drag with it: the target saw the drag come in but never the drop.
TEST_F(DragOut, ADragThatOutlastsTheCountStillDropsTheWholeShot)
{
    startTarget(QStringLiteral("accept"));
    onEnter = [this] { clock.advance(ThumbnailCountdown::duration * 2); };
    ThumbnailItem* card = showCard(ImageFormatChoice::png, screenLike(1920, 1080));
    QPointer<ThumbnailItem> alive(card);
    drag(card, false, [&] { return output.contains("drop\n") && (!alive || alive->isClosed()); });
    ASSERT_TRUE(output.contains("enter\n")) << output.constData();
    if (output.contains("drop\n"))
        target.waitForFinished(15000);
    output += target.readAllStandardOutput();
    ASSERT_TRUE(output.contains("drop\n")) << output.constData();
    EXPECT_TRUE(!alive || alive->isClosed()) << "an accepted drop closes the card";
    QString url;
    QByteArray pngLine;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("url "))
            url = QString::fromUtf8(line.mid(4));
        if (line.startsWith("type image/png "))
            pngLine = line;
    }
    const QByteArray file = TestSupport::readFile(QUrl(url).toLocalFile());
    EXPECT_EQ(QImage::fromData(file).size(), QSize(1920, 1080)) << "the link names the shot's PNG";
    ASSERT_FALSE(pngLine.isEmpty()) << output.constData();
    const QList<QByteArray> parts = pngLine.split(' ');
    EXPECT_EQ(parts.value(2).toLongLong(), file.size()) << "the drop received the whole image";
    EXPECT_EQ(QString::fromLatin1(parts.value(3)), md5(file)) << "the bytes are the shot's PNG";
    stack.reset();
}
