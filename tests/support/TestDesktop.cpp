/*
 * Drives a real X11 desktop for tests: it paints a known picture on the root window, presses keys,
 * splits the screen into monitors, opens a foreign window and takes key grabs. Some of this goes
 * straight through xcb connections of its own, the rest through the tools xrandr, xdotool, xprop
 * and xmessage. X requests are only queued when made, so the code here often ends a batch with a
 * question that needs a reply, which proves the server has handled what came before. Objects undo
 * their effect on the desktop when destroyed.
 */
#include "TestDesktop.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>

namespace TestDesktop {

using namespace std::chrono_literals;

// Neighbouring pixels differ, so a capture shifted by one pixel is noticed: (10, 20) gives red
// 130, green 110, blue 23, and (11, 20) gives 137, 111, 23.
QRgb patternAt(int x, int y)
{
    return qRgb((x * 7 + y * 3) & 0xff, (x ^ (y * 5)) & 0xff, ((x >> 3) + (y >> 3) * 11) & 0xff);
}

// Uses the area's own coordinates, so the result equals the same part cut out of the full-screen
// pattern.
QImage pattern(const QRect& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            line[x] = patternAt(area.x() + x, area.y() + y);
    }
    return image;
}

// Empty when the images match. Alpha is compared too, and a difference in size is reported before
// any pixel is read.
std::string firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

struct Background::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
};

Background::Background()
    : connection(std::make_unique<Connection>())
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    connection->c = c;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display name can select a screen other than the first; the iterator has to be stepped to
    // it.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    connection->root = screen->root;
    size = QSize(screen->width_in_pixels, screen->height_in_pixels);
    const QImage image = pattern(QRect(QPoint(0, 0), size));
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, connection->root, static_cast<uint16_t>(size.width()),
        static_cast<uint16_t>(size.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Sent in strips to keep requests small: at 1920 pixels wide, 16 rows are 122,880 bytes, below
    // the 262,140 of a core X request. A height of 1080 ends with a strip of 8 rows.
    const int rowsPerRequest = 16;
    for (int y = 0; y < size.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, size.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(size.width()),
            static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, screen->root_depth,
            static_cast<uint32_t>(rows * image.bytesPerLine()), image.constScanLine(y));
    }
    xcb_change_window_attributes(c, connection->root, XCB_CW_BACK_PIXMAP, &pixmap);
    // A width and height of 0 mean the rest of the window, so the whole root is repainted with the
    // new background.
    xcb_clear_area(c, 0, connection->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    // The server keeps its own reference for the root's background, so the id can go now.
    xcb_free_pixmap(c, pixmap);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

Background::~Background()
{
    const uint32_t black = 0;
    xcb_change_window_attributes(connection->c, connection->root, XCB_CW_BACK_PIXEL, &black);
    xcb_clear_area(connection->c, 0, connection->root, 0, 0, 0, 0);
    // The reply shows that the black background is in place before the connection closes.
    std::free(xcb_get_input_focus_reply(connection->c, xcb_get_input_focus(connection->c), nullptr));
    xcb_disconnect(connection->c);
}

struct Hand::Connection {
    xcb_connection_t* c = nullptr;

    // Only queues the event; flush() must follow for the press or release to happen at a known
    // time.
    void key(uint8_t type, quint8 keycode)
    {
        xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // Sends what is queued and waits until the server has taken it.
    void flush() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

Hand::Hand()
    : connection(std::make_unique<Connection>())
{
    connection->c = xcb_connect(nullptr, nullptr);
}

Hand::~Hand()
{
    xcb_disconnect(connection->c);
}

bool Hand::ready() const
{
    // xcb_connect returns an object even when it fails, so the error state is what tells.
    return xcb_connection_has_error(connection->c) == 0;
}

// Presses the modifiers in order, then the key, and releases in reverse: Ctrl, Shift, A go down
// and A, Shift, Ctrl come up. The key is thus down only while all modifiers are.
void Hand::chord(const QList<quint8>& modifierKeycodes, quint8 keycode, std::chrono::milliseconds hold)
{
    // A condition that is never met makes waitUntil last the full time.
    const auto pause
        = [](std::chrono::milliseconds time) { TestSupport::waitUntil([] { return false; }, time); };
    for (const quint8 modifier : modifierKeycodes)
        connection->key(XCB_KEY_PRESS, modifier);
    // The modifiers reach the server before the pause, so they are seen as held when the key
    // arrives.
    connection->flush();
    if (!modifierKeycodes.isEmpty())
        pause(30ms);
    connection->key(XCB_KEY_PRESS, keycode);
    connection->flush();
    pause(hold);
    connection->key(XCB_KEY_RELEASE, keycode);
    for (auto it = modifierKeycodes.crbegin(); it != modifierKeycodes.crend(); ++it)
        connection->key(XCB_KEY_RELEASE, *it);
    connection->flush();
}

void Hand::tap(quint8 keycode, std::chrono::milliseconds hold)
{
    chord({}, keycode, hold);
}

// Returns -1 for a program that did not start, crashed or took over ten seconds, which keeps these
// apart from ordinary exit codes.
int run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

Monitors::Monitors(const QList<QRect>& rects)
{
    // A width of 1920 gives 1920 * 254 / 960 = 508 mm, which is 96 dots per inch. The first
    // monitor gets the output named "screen", the others none.
    for (int i = 0; i < rects.size(); ++i) {
        const QRect& r = rects[i];
        const QString name = QStringLiteral("engine-%1").arg(i);
        // Sizes in millimetres keep about 96 dots per inch.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(r.width())
                                     .arg(r.width() * 254 / 960)
                                     .arg(r.height())
                                     .arg(r.height() * 254 / 960)
                                     .arg(r.x())
                                     .arg(r.y());
        if (run(QStringLiteral("xrandr"),
                { "--setmonitor", name, geometry,
                    i == 0 ? QStringLiteral("screen") : QStringLiteral("none") })
            != 0)
            return;
        // Recorded only after success, so the destructor deletes just the monitors that were made.
        names.append(name);
    }
    // xrandr returning is not enough: Qt learns of the change through events, so this waits until
    // its screens match the rectangles in any order, with the first as primary.
    ok = TestSupport::waitUntil([&] {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() != rects.size())
            return false;
        for (QScreen* screen : screens) {
            if (!rects.contains(screen->geometry()))
                return false;
        }
        return QGuiApplication::primaryScreen()->geometry() == rects.first();
    });
}

Monitors::~Monitors()
{
    for (const QString& name : names)
        run(QStringLiteral("xrandr"), { "--delmonitor", name });
    // Lets Qt see the single screen again before the next test starts.
    TestSupport::waitUntil([] { return QGuiApplication::screens().size() == 1; }, 3s);
}

PeerWindow::PeerWindow(const QString& title, const QRect& geometry)
{
    process.start(QStringLiteral("xmessage"),
        { "-geometry",
            QStringLiteral("%1x%2+%3+%4")
                .arg(geometry.width())
                .arg(geometry.height())
                .arg(geometry.x())
                .arg(geometry.y()),
            "-title", title, "-xrm", "*international: false", title });
    if (!process.waitForStarted(5000))
        return;
    // The window appears some time after the process starts, so the search is repeated. The title
    // is used as a regular expression and the first match is taken, so it should be plain and
    // unique on the desktop.
    TestSupport::waitUntil([&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), { "search", "--name", QStringLiteral("^%1$").arg(title) });
        search.waitForFinished(5000);
        // No match leaves an empty first line, which converts to 0 and keeps the search going.
        window = search.readAllStandardOutput().trimmed().split('\n').value(0).toULongLong();
        return window != 0;
    });
    if (window == 0)
        return;
    // xmessage does not name its process; a desktop program would.
    setCardinal("_NET_WM_PID", static_cast<quint32>(process.processId()));
    // Let the window manager frame and place it.
    TestSupport::waitUntil([] { return false; }, 300ms);
}

PeerWindow::~PeerWindow()
{
    process.kill();
    process.waitForFinished(5000);
}

qint64 PeerWindow::pid() const
{
    return process.processId();
}

// The "32c" format makes xprop store a 32-bit cardinal; setAtom() uses "32a" and passes the name
// of an atom.
void PeerWindow::setCardinal(const char* property, quint32 value)
{
    run(QStringLiteral("xprop"),
        { "-id", QString::number(window), "-f", property, "32c", "-set", property, QString::number(value) });
}

void PeerWindow::setAtom(const char* property, const char* value)
{
    run(QStringLiteral("xprop"),
        { "-id", QString::number(window), "-f", property, "32a", "-set", property, value });
}

void PeerWindow::removeProperty(const char* property)
{
    run(QStringLiteral("xprop"), { "-id", QString::number(window), "-remove", property });
}

struct KeyGrabber::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
};

KeyGrabber::KeyGrabber()
    : connection(std::make_unique<Connection>())
{
    int screenNumber = 0;
    connection->c = xcb_connect(nullptr, &screenNumber);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    connection->root = it.data->root;
}

KeyGrabber::~KeyGrabber()
{
    // Closing the connection also releases every grab made through it.
    xcb_disconnect(connection->c);
}

// Fails when another client already holds the same key with the same modifiers. The match is
// exact, so a lock key that is on counts as a further modifier.
bool KeyGrabber::grab(quint8 keycode, quint16 modifiers)
{
    // The checked request waits for the server's verdict, so the grab is in force or refused on
    // return.
    xcb_generic_error_t* error = xcb_request_check(connection->c,
        xcb_grab_key_checked(connection->c, 0, connection->root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
}

void KeyGrabber::ungrab(quint8 keycode, quint16 modifiers)
{
    xcb_ungrab_key(connection->c, keycode, connection->root, modifiers);
    // Ungrabbing has no reply of its own; this round trip makes sure the key is free when the
    // method returns.
    std::free(xcb_get_input_focus_reply(connection->c, xcb_get_input_focus(connection->c), nullptr));
}

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted())
        return false;
    TestSupport::waitUntil(
        [&tool] { return tool.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Puts presses, pause and releases into a single xdotool command, so the hold is timed inside that
// process.
bool holdKeys(const QStringList& keys, std::chrono::milliseconds hold)
{
    QStringList arguments;
    for (const QString& key : keys)
        arguments << QStringLiteral("keydown") << key;
    // xdotool takes seconds: 250 ms becomes "0.250".
    arguments << QStringLiteral("sleep") << QString::number(hold.count() / 1000.0, 'f', 3);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        arguments << QStringLiteral("keyup") << *it;
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // The allowance grows with the hold, so a long one is not cut off by the ten seconds.
    TestSupport::waitUntil(
        [&] { return xdotool.state() == QProcess::NotRunning; }, hold + std::chrono::milliseconds(10000));
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace TestDesktop
