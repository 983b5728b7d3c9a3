#include "X11RepaintWatch.h"

#include "X11Connection.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// One connection for every watch, opened on first use; one watch at a time uses it.
struct Link {
    QMutex mutex;
    std::atomic<bool> inUse { false };
    xcb_connection_t* connection = nullptr;
    bool tried = false;
    bool hasDamage = false;
    uint8_t damageEvent = 0;
    xcb_window_t root = 0;
};

Link& link()
{
    static Link shared;
    return shared;
}

// Opens the connection and checks DAMAGE once. Called with the mutex held.
bool ready(Link& l)
{
    if (!l.tried) {
        l.tried = true;
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        l.connection = c;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
        if (extension && extension->present) {
            const X11Connection::Reply<xcb_damage_query_version_reply_t> version(
                xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
            l.hasDamage = version != nullptr;
            l.damageEvent = extension->first_event;
        }
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
        l.root = roots.rem > 0 ? roots.data->root : 0;
    }
    return l.connection && l.hasDamage && l.root;
}

void dropQueued(xcb_connection_t* c)
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c))
        std::free(event);
}

// The window manager's frame around `window`: its ancestor just below the root. None when the
// window is a child of the root itself (not framed, or the manager has already let it go) or gone.
xcb_window_t frameAround(xcb_connection_t* c, xcb_window_t window)
{
    xcb_window_t current = window;
    // A frame nests the window a few levels deep at most.
    for (int depth = 0; depth < 8; ++depth) {
        const X11Connection::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree || tree->parent == XCB_NONE)
            return XCB_NONE;
        if (tree->parent == tree->root)
            return current == window ? XCB_NONE : current;
        current = tree->parent;
    }
    return XCB_NONE;
}

void roundTrip(xcb_connection_t* c)
{
    const X11Connection::Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

struct X11RepaintWatch::State {
    xcb_connection_t* connection = nullptr;
    xcb_damage_damage_t damage = 0;
    uint8_t damageEvent = 0;
    bool composited = false;
    QRegion expected;
    // The part of `expected` not drawn yet, and the drawings seen so far.
    QRegion missing;
    int drawings = 0;
    // The window manager's frames still on the screen around windows that left, what those
    // windows uncover once the frames have gone too, every frame watched, and how many were
    // still shown when watched.
    QSet<xcb_window_t> frames;
    QRegion afterFrames;
    QList<xcb_window_t> watchedFrames;
    // The windows whose frames were looked for (a few round trips each, on the grab's way).
    QSet<quint64> lookedAt;
    int framesShown = 0;
    std::chrono::steady_clock::time_point uncoveredAt;
    std::chrono::steady_clock::time_point lastDrawn;
    // When the server last sent exposures for an area not drawn yet (the programs were asked).
    std::optional<std::chrono::steady_clock::time_point> askedAt;

    // Counts a drawing that reaches the expected area, or a frame that left.
    void take(const xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
            const xcb_window_t window = type == XCB_UNMAP_NOTIFY
                ? reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window
                : reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            if (frames.remove(window) && frames.isEmpty())
                framesLeft();
            return;
        }
        if (type != damageEvent + XCB_DAMAGE_NOTIFY)
            return;
        const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
        if (!expected.intersects(area))
            return;
        missing -= area;
        lastDrawn = std::chrono::steady_clock::now();
        ++drawings;
    }

    // Takes in what the drawings of the last `uncovered()` must cover, once the windows have left
    // the screen: the server has filled the exposed parts with backgrounds, which is no drawing.
    void startCounting(const QRegion& area)
    {
        if (!composited) {
            // A round trip: the server's reports of those fills are queued before its reply.
            // What was drawn meanwhile of an area uncovered before still counts for it.
            roundTrip(connection);
            while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) {
                take(event);
                std::free(event);
            }
        }
        expected += area;
        missing += area;
        lastDrawn = std::chrono::steady_clock::now();
        if (!area.isEmpty())
            askedAt = lastDrawn;
    }

    void framesLeft() { startCounting(std::exchange(afterFrames, QRegion())); }

    // Starts watching the frames still around `windows` (before they are unmapped, or just
    // after); a frame on the screen is waited for until it leaves.
    void watchFrames(const QList<quint64>& windows)
    {
        for (const quint64 window : windows) {
            if (lookedAt.contains(window))
                continue;
            lookedAt.insert(window);
            const xcb_window_t frame = frameAround(connection, static_cast<xcb_window_t>(window));
            if (frame == XCB_NONE || watchedFrames.contains(frame))
                continue;
            // Selected before the frame's state is read: an unmap after the read is reported.
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, frame, XCB_CW_EVENT_MASK, &mask);
            watchedFrames.append(frame);
            const X11Connection::Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, frame), nullptr));
            if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
                frames.insert(frame);
                ++framesShown;
            }
        }
    }
};

std::unique_ptr<X11RepaintWatch> X11RepaintWatch::start()
{
    Link& l = link();
    {
        QMutexLocker lock(&l.mutex);
        if (!ready(l))
            return nullptr;
    }
    // A second grab while one waits (rare) goes without a watch.
    if (l.inUse.exchange(true))
        return nullptr;
    xcb_connection_t* c = l.connection;
    dropQueued(c);
    std::unique_ptr<X11RepaintWatch> watch(new X11RepaintWatch);
    watch->state = std::make_unique<State>();
    watch->state->connection = c;
    watch->state->damage = xcb_generate_id(c);
    watch->state->damageEvent = l.damageEvent;
    // Every drawing operation is reported, so that a window drawing the same area twice counts.
    xcb_damage_create(c, watch->state->damage, l.root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // The damage must exist on the server before the windows go; its first report (the whole
    // screen, as it was) is not a drawing.
    roundTrip(c);
    dropQueued(c);
    watch->state->uncoveredAt = std::chrono::steady_clock::now();
    return watch;
}

X11RepaintWatch::~X11RepaintWatch()
{
    if (!state)
        return;
    // The frames' events are not this connection's business any more (a frame the window manager
    // keeps would otherwise report every move to it).
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    for (const xcb_window_t frame : state->watchedFrames)
        xcb_change_window_attributes(state->connection, frame, XCB_CW_EVENT_MASK, &none);
    xcb_damage_destroy(state->connection, state->damage);
    xcb_flush(state->connection);
    link().inUse = false;
}

void X11RepaintWatch::leaving(const QList<quint64>& windows)
{
    state->watchFrames(windows);
}

void X11RepaintWatch::uncovered(const QRegion& expected, bool composited, const QList<quint64>& left)
{
    // (With a compositing manager the screen only changes when it draws.)
    state->composited = composited;
    state->uncoveredAt = std::chrono::steady_clock::now();
    // A frame watched before its window went and taken away since is still in `frames`: its leaving
    // is among the events not read yet, after what was drawn while it was up.
    state->watchFrames(left);
    if (!state->frames.isEmpty())
        state->afterFrames += expected;
    else
        state->startCounting(expected);
}

X11RepaintWatch::Outcome X11RepaintWatch::wait(
    std::chrono::milliseconds cap, std::chrono::milliseconds quiet, std::chrono::milliseconds answer)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    xcb_connection_t* c = state->connection;
    const Clock::time_point deadline = state->uncoveredAt + cap;
    const auto drawn = [&] { return state->missing.isEmpty() && state->frames.isEmpty(); };
    // A program may draw an area in steps (its background, then what is on it): the quiet time
    // lets it finish. Nothing to draw needs none, and neither does a compositing manager's drawing.
    const auto quietFor = [&] {
        return state->expected.isEmpty() || state->composited ? std::chrono::milliseconds(0) : quiet;
    };
    const auto settled = [&] { return drawn() && Clock::now() - state->lastDrawn >= quietFor(); };
    // A program that draws answers its exposures at once; one that has not begun by then (hung,
    // busy, or one that leaves its window to the background the server painted) is not waited for.
    const auto unanswered = [&] {
        return state->drawings == 0 && state->frames.isEmpty() && state->askedAt
            && Clock::now() - *state->askedAt >= answer;
    };
    bool silent = false;
    while (!settled() && Clock::now() < deadline) {
        if (unanswered()) {
            silent = true;
            break;
        }
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            Clock::time_point until = drawn() ? std::min(deadline, state->lastDrawn + quietFor()) : deadline;
            if (state->drawings == 0 && state->askedAt)
                until = std::min(until, *state->askedAt + answer);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd descriptor { xcb_get_file_descriptor(c), POLLIN, 0 };
            ::poll(&descriptor, 1, static_cast<int>(std::max<qint64>(1, left.count())));
            continue;
        }
        state->take(event);
        std::free(event);
    }
    const auto millisecondsSince = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    Outcome outcome;
    outcome.complete = drawn();
    outcome.unanswered = silent;
    outcome.drawings = state->drawings;
    outcome.frames = state->framesShown;
    outcome.waitedMs = millisecondsSince(begun);
    outcome.sinceUncoveredMs = millisecondsSince(state->uncoveredAt);
    return outcome;
}

bool X11RepaintWatch::answersExposures(quint64 window)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return true;
    // The window and its descendants, breadth first: any of them may be the one that draws. A
    // program's tree is shallow; past the limit it is taken to draw.
    constexpr int limit = 64;
    QList<xcb_window_t> pending { static_cast<xcb_window_t>(window) };
    for (int seen = 0; !pending.isEmpty(); ++seen) {
        if (seen >= limit)
            return true;
        const xcb_window_t current = pending.takeFirst();
        const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, current);
        const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, current);
        const X11Connection::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        const X11Connection::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The server sends exposures only to the programs that asked for them.
        if (attributes->all_event_masks & XCB_EVENT_MASK_EXPOSURE)
            return true;
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            pending.append(children[i]);
    }
    return false;
}

bool X11RepaintWatch::isComposited()
{
    xcb_connection_t* c = X11Connection::connection();
    const uint32_t selection = X11Connection::atom("_NET_WM_CM_S0");
    if (!c || !selection)
        return false;
    const X11Connection::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

QString X11RepaintWatch::Outcome::describe() const
{
    return QStringLiteral("waited %1 ms (%2 ms after they left), %3%4 drawings, %5")
        .arg(waitedMs, 0, 'f', 1)
        .arg(sinceUncoveredMs, 0, 'f', 1)
        .arg(frames > 0 ? QStringLiteral("%1 window manager frames to leave, ").arg(frames) : QString())
        .arg(drawings)
        .arg(complete        ? QStringLiteral("all drawn")
                : unanswered ? QStringLiteral("no program answered")
                             : QStringLiteral("time ran out"));
}
