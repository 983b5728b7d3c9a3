// The thumbnail card on an X server with a window manager, while another program shows a
// full-screen window (a video, a slide show): the card stays above it and can be seen and clicked,
// whether the full-screen window was there first or comes to the front while the card is up.
#include "KivFloat/ThumbnailCard/ThumbnailCard.h"
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivKit/UI/HUDPanel.h"
#include "ManualClock.h"
#include "Platform/X11Connection.h"
#include "Platform/X11ScreenSource.h"
#include "Platform/X11Windows.h"
#include "TestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace ThumbnailAboveFullScreenX11TestLocal {

// Asks the window manager to make the window full screen and to give it the focus, as a program
// going full screen does.
void goFullScreen(quint64 window)
{
    xcb_connection_t* c = X11Connection::connection();
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = X11Connection::atom("_NET_WM_STATE");
    message.data.data32[0] = 1; // add
    message.data.data32[1] = X11Connection::atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1;
    xcb_send_event(c, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    X11Windows::activate(window);
}

// The program's green covers the whole screen once it is full screen and in front.
constexpr QRgb programColour = 0x00ff00;

QRgb pixelAt(const QPoint& point)
{
    const QImage image = X11ScreenSource::grab(QRect(point, QSize(1, 1)));
    return image.isNull() ? 0 : image.pixel(0, 0) & 0xffffff;
}

class ThumbnailAboveFullScreenX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(X11ScreenSource::isAvailable());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(DROP_TARGET), { QStringLiteral("accept") });
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(TestSupport::waitUntil([this] {
            window = X11Windows::focusedWindow(program.processId());
            return window.has_value();
        }));
    }

    void TearDown() override
    {
        stack.reset();
        program.kill();
        program.waitForFinished(3000);
    }

    ThumbnailItem* showCard()
    {
        ThumbnailItem::Environment env { &clock, [] { return QCursor::pos(); },
            [] { return QGuiApplication::primaryScreen()->availableGeometry(); }, false };
        stack = std::make_unique<ThumbnailStack>(env);
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        stack->add(std::make_shared<Shot>(image, 1.0));
        ThumbnailItem* card = stack->items().last();
        EXPECT_TRUE(TestSupport::waitUntil([card] { return card->panel()->windowHandle()->isExposed(); }));
        return card;
    }

    // A point inside the card's painted face (its thumbnail row).
    static QPoint inside(ThumbnailItem* card)
    {
        auto* view = static_cast<ThumbnailCard*>(card->panel()->content());
        return view->mapToGlobal(view->thumbnailRowRect().center().toPoint());
    }

    bool fullScreenInFront() const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return pixelAt(screen.topLeft() + QPoint(5, 5)) == programColour
            && pixelAt(screen.bottomRight() - QPoint(5, 5)) == programColour;
    }

    ManualClock clock;
    QProcess program;
    std::optional<quint64> window;
    std::unique_ptr<ThumbnailStack> stack;
};

TEST_F(ThumbnailAboveFullScreenX11Test, TheCardStaysAboveAnotherProgramsFullScreenWindow)
{
    struct Row {
        const char* name;
        bool fullScreenFirst;
    };
    for (const Row& row : { Row { "full screen, then a capture's card", true },
             Row { "a card, then the program goes full screen", false } }) {
        SCOPED_TRACE(row.name);
        ThumbnailItem* card = nullptr;
        if (!row.fullScreenFirst)
            card = showCard();
        goFullScreen(*window);
        ASSERT_TRUE(TestSupport::waitUntil([this] { return fullScreenInFront(); })) << "not full screen";
        if (row.fullScreenFirst)
            card = showCard();
        const QPoint probe = inside(card);
        // The card's thumbnail shows there, not the program's green behind it.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return pixelAt(probe) != programColour; }))
            << "the card is hidden behind the full-screen window";
        // The window manager has settled: the full-screen window is in front of its windows.
        X11Windows::activate(*window);
        ASSERT_TRUE(TestSupport::waitUntil([this] { return X11Windows::activeWindow() == window; }));
        EXPECT_NE(pixelAt(probe), programColour) << "the card went behind when the program took the focus";
        stack.reset();
    }
}

} // namespace ThumbnailAboveFullScreenX11TestLocal
