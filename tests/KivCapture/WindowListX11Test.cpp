// The window lists over a real window manager: other programs' windows front to back with their
// decoration, which of them count as capturable, and the window under a point.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/DesktopScreenSource.h"
#include "KivCapture/WindowInfo.h"

#include "TestSupport.h"
#include "TestDesktop.h"

#include "Platform/X11WindowList.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TestDesktop::PeerWindow;

QList<quint32> ids(const QList<WindowInfo>& windows, const QSet<quint64>& among)
{
    QList<quint32> list;
    for (const WindowInfo& window : windows) {
        if (among.contains(window.id))
            list.append(window.id);
    }
    return list;
}

// Both lists: the desktop's window list and the engine's over a fresh shareable content.
QList<WindowInfo> shareableWindows()
{
    DesktopScreenSource source;
    const std::optional<ShareableContent> content = source.fetchContent(true);
    if (!content)
        return {};
    return listShareableWindows(*content, source.windowList(), QCoreApplication::applicationPid());
}

void pause(std::chrono::milliseconds time)
{
    TestSupport::waitUntil([] { return false; }, time);
}

TEST(WindowListX11Test, OtherProgramsWindowsFrontToBackWithTheirFrames)
{
    QWidget own;
    own.setGeometry(50, 50, 300, 200);
    own.show();
    PeerWindow back(QStringLiteral("Peer back"), QRect(200, 200, 400, 300));
    PeerWindow front(QStringLiteral("Peer front"), QRect(300, 250, 400, 300));
    ASSERT_TRUE(back.ready() && front.ready());
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));
    const QSet<quint64> peers { back.id(), front.id(), own.winId() };
    // Like many older programs, the back window does not name its process.
    back.removeProperty("_NET_WM_PID");

    for (const auto& [name, list] :
        { std::pair { "on screen", listOnScreenWindows() }, std::pair { "shareable", shareableWindows() } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ids(list, peers), QList<quint32>({ quint32(front.id()), quint32(back.id()) }));
        const std::optional<WindowInfo> hit = windowAtPoint(list, QPointF(350, 300));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->id, front.id());
        EXPECT_EQ(hit->pid, front.pid());
        const std::optional<WindowInfo> unnamed = windowAtPoint(list, QPointF(220, 400));
        ASSERT_TRUE(unnamed.has_value());
        EXPECT_EQ(unnamed->id, back.id());
        EXPECT_EQ(unnamed->pid, back.pid());
        EXPECT_EQ(hit->title, std::optional<QString>(QStringLiteral("Peer front")));
        EXPECT_EQ(hit->owner, std::optional<QString>(QStringLiteral("Xmessage")));
        // The frame holds the decoration the window manager draws around the client.
        const std::optional<QRect> frame = X11WindowList::frameOf(front.id());
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(hit->frame, QRectF(*frame));
        EXPECT_GT(frame->height(), 300);
    }

    // Raising the back window changes the order.
    ASSERT_EQ(TestDesktop::run(
                  QStringLiteral("xdotool"), { "windowactivate", "--sync", QString::number(back.id()) }),
        0);
    pause(200ms);
    EXPECT_EQ(ids(listOnScreenWindows(), peers), QList<quint32>({ quint32(back.id()), quint32(front.id()) }));
    EXPECT_EQ(ids(shareableWindows(), peers), QList<quint32>({ quint32(back.id()), quint32(front.id()) }));
}

TEST(WindowListX11Test, NearlyTransparentMinimisedAndPanelWindowsAreNotCapturable)
{
    PeerWindow faint(QStringLiteral("Peer faint"), QRect(100, 100, 300, 200));
    PeerWindow light(QStringLiteral("Peer light"), QRect(500, 100, 300, 200));
    PeerWindow minimised(QStringLiteral("Peer minimised"), QRect(900, 100, 300, 200));
    PeerWindow panel(QStringLiteral("Peer panel"), QRect(100, 500, 300, 200));
    ASSERT_TRUE(faint.ready() && light.ready() && minimised.ready() && panel.ready());
    // A dock or panel is not an application window one picks.
    panel.setAtom("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    // Opacity is a 32-bit fraction of 0xffffffff: 0.04 and 0.05.
    faint.setCardinal("_NET_WM_WINDOW_OPACITY", static_cast<quint32>(0.04 * 0xffffffffu));
    light.setCardinal("_NET_WM_WINDOW_OPACITY", static_cast<quint32>(0.0501 * 0xffffffffu));
    ASSERT_EQ(TestDesktop::run(
                  QStringLiteral("xdotool"), { "windowminimize", "--sync", QString::number(minimised.id()) }),
        0);
    pause(200ms);
    const QSet<quint64> peers { faint.id(), light.id(), minimised.id(), panel.id() };

    for (const auto& [name, list] :
        { std::pair { "on screen", listOnScreenWindows() }, std::pair { "shareable", shareableWindows() } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ids(list, peers), QList<quint32>({ quint32(light.id()) }));
    }
    // The shareable content still lists the faint window as on screen; only the desktop's list tells.
    DesktopScreenSource source;
    const std::optional<ShareableContent> content = source.fetchContent(true);
    ASSERT_TRUE(content.has_value());
    const bool listed = std::any_of(content->windows.cbegin(), content->windows.cend(),
        [&](const ContentWindow& window) { return window.windowID == faint.id() && window.isOnScreen; });
    EXPECT_TRUE(listed);
    const std::optional<ShareableContent> all = source.fetchContent(false);
    ASSERT_TRUE(all.has_value());
    const bool minimisedListed = std::any_of(all->windows.cbegin(), all->windows.cend(),
        [&](const ContentWindow& window) { return window.windowID == minimised.id() && !window.isOnScreen; });
    EXPECT_TRUE(minimisedListed);
}

} // namespace
