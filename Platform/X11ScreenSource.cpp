/*
 * Copies rectangles of the X root window into RGB32 images and lists the monitors that make up the
 * screen. A grab clips its rectangle to the root window, works out the pixel layout from the
 * connection's setup data, then fetches the pixels through a shared memory segment or a plain
 * GetImage; both ways end in toImage(). Segments come from a pool that grabs on different threads
 * share under a mutex, and each goes back to it only once its pixels have been copied out. The
 * first use of the pool probes whether shared memory works, and the answer is kept.
 */
#include "X11ScreenSource.h"

#include "ImageMemory.h"
#include "Log.h"
#include "X11Connection.h"

#include <QColorSpace>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using X11Connection::Reply;

// How the root window's pixels are laid out in a Z-format image.
struct PixelLayout {
    enum class Kind { bgrx32, rgb30, rgb565, unsupported };
    Kind kind = Kind::unsupported;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
};

// Works from the setup data the connection already holds, so it costs no round trip. When a step
// finds nothing, `kind` stays unsupported, and the caller must check that before it uses the
// sizes.
PixelLayout rootPixelLayout(xcb_connection_t* c, xcb_window_t root)
{
    PixelLayout layout;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // toImage() reads pixels as little-endian words; the other byte order would swap the colour
    // channels.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return layout;
    const xcb_screen_t* screen = nullptr;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root)
            screen = it.data;
    }
    if (!screen)
        return layout;
    const xcb_visualtype_t* visual = nullptr;
    // The break below leaves only the inner loop; `!visual` in this condition ends the outer one.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    if (!visual)
        return layout;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        // Depth is not storage size: pixels of depth 24 are commonly stored in 32 bits, and only
        // the format list tells.
        if (formats.data->depth == screen->root_depth) {
            layout.bitsPerPixel = formats.data->bits_per_pixel;
            layout.scanlinePad = formats.data->scanline_pad;
        }
    }
    // The size alone is ambiguous: 32 bits hold either three 8-bit channels or three 10-bit ones,
    // and the masks tell them apart.
    const auto masks = std::make_tuple(visual->red_mask, visual->green_mask, visual->blue_mask);
    if (layout.bitsPerPixel == 32 && masks == std::make_tuple(0xff0000u, 0xff00u, 0xffu))
        layout.kind = PixelLayout::Kind::bgrx32;
    else if (layout.bitsPerPixel == 32 && masks == std::make_tuple(0x3ff00000u, 0xffc00u, 0x3ffu))
        layout.kind = PixelLayout::Kind::rgb30;
    else if (layout.bitsPerPixel == 16 && masks == std::make_tuple(0xf800u, 0x7e0u, 0x1fu))
        layout.kind = PixelLayout::Kind::rgb565;
    return layout;
}

int bytesPerLine(const PixelLayout& layout, int width)
{
    const int bits = width * layout.bitsPerPixel;
    const int pad = layout.scanlinePad > 0 ? layout.scanlinePad : 32;
    // Rounds a row up to whole padding units. Five 16-bit pixels with a pad of 32 are 80 bits, (80
    // + 31) / 32 = 3 units, so 12 bytes rather than 10.
    return ((bits + pad - 1) / pad) * pad / 8;
}

// Turns the server's rows into an opaque RGB32 image. The padding byte of 24-bit colour is
// whatever the server left there, and RGB32 wants it to be 0xff.
QImage toImage(const uint8_t* data, size_t size, int width, int height, const PixelLayout& layout)
{
    const int stride = bytesPerLine(layout, width);
    // Too few bytes for the full height give a null image instead of a read past the end of the
    // buffer.
    if (size < static_cast<size_t>(stride) * static_cast<size_t>(height))
        return {};
    QImage image;
    switch (layout.kind) {
    case PixelLayout::Kind::bgrx32: {
        image = ImageMemory::image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            // Rows are addressed separately on both sides, because the server's stride and the
            // image's own may differ.
            const auto* source = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                target[x] = source[x] | 0xff000000u;
        }
        break;
    }
    case PixelLayout::Kind::rgb30:
        // The inner QImage only wraps the server's buffer. Converting to another format makes the
        // copy that lets the result outlive the segment or reply.
        image
            = QImage(data, width, height, stride, QImage::Format_RGB30).convertToFormat(QImage::Format_RGB32);
        break;
    case PixelLayout::Kind::rgb565:
        image
            = QImage(data, width, height, stride, QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32);
        break;
    case PixelLayout::Kind::unsupported:
        return {};
    }
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

// One segment under its two names: `id` for the X server, `shmid` for the kernel. It is a plain
// value that frees nothing by itself, so whoever holds it must pass it to give() or destroy().
struct Segment {
    uint32_t id = 0;
    int shmid = -1;
    uint8_t* address = nullptr;
    size_t size = 0;
};

// Shared memory segments attached to the server, reused from grab to grab: attaching a fresh
// segment and touching its pages costs more than the grab itself.
class SegmentPool {
public:
    // Once the answer is known it is read without the lock. The second test, under the lock, keeps
    // two threads from probing twice. The probe attaches a real segment, which then stays in the
    // pool as a spare.
    bool available()
    {
        const int known = state.load();
        if (known != unknown)
            return known == yes;
        QMutexLocker lock(&mutex);
        if (state.load() == unknown) {
            std::optional<Segment> probe = create(4096);
            state = probe ? yes : no;
            if (probe)
                keep(*probe);
        }
        return state.load() == yes;
    }

    // Hands out the first spare that is large enough, so the segment may be bigger than asked for.
    // It belongs to the caller alone until give().
    std::optional<Segment> take(size_t size)
    {
        QMutexLocker lock(&mutex);
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if (it->size >= size) {
                const Segment segment = *it;
                spare.erase(it);
                return segment;
            }
        }
        return create(size);
    }

    void give(const Segment& segment)
    {
        QMutexLocker lock(&mutex);
        keep(segment);
    }

private:
    enum { unknown, yes, no };

    // Called with `mutex` held; it must not lock again, as QMutex is not recursive.
    void keep(const Segment& segment)
    {
        spare.push_back(segment);
        // Four spare segments cover the monitors of most desks grabbed side by side; the smallest
        // go first.
        while (spare.size() > 4) {
            // The newcomer competes too: with four spares of 8 MB, a returned segment of 4 MB is
            // itself the one destroyed.
            auto smallest = spare.begin();
            for (auto it = spare.begin(); it != spare.end(); ++it) {
                if (it->size < smallest->size)
                    smallest = it;
            }
            destroy(*smallest);
            spare.erase(smallest);
        }
    }

    static std::optional<Segment> create(size_t size)
    {
        xcb_connection_t* c = X11Connection::connection();
        if (!c)
            return std::nullopt;
        Segment segment;
        segment.size = size;
        segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment.shmid < 0)
            return std::nullopt;
        void* address = shmat(segment.shmid, nullptr, 0);
        // shmat() reports failure as -1, not as null. Nothing is attached at this point, so the
        // removal frees the segment at once.
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
            return std::nullopt;
        }
        segment.address = static_cast<uint8_t*>(address);
        segment.id = xcb_generate_id(c);
        // The final 0 means not read-only: the server has to write the pixels into the segment.
        const Reply<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_shm_attach_checked(c, segment.id, static_cast<uint32_t>(segment.shmid), 0)));
        // Marked for removal at once: once both sides have let go, nothing is left behind, even
        // after a crash. The server has attached it by now (the check above was a round trip).
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (error) {
            // A server on another machine, or one that may not read this user's memory.
            shmdt(segment.address);
            return std::nullopt;
        }
        return segment;
    }

    static void destroy(const Segment& segment)
    {
        if (xcb_connection_t* c = X11Connection::connection()) {
            xcb_shm_detach(c, segment.id);
            // No reply is awaited here, so without the flush the detach could linger in the output
            // buffer and the server would hold on to the memory.
            xcb_flush(c);
        }
        shmdt(segment.address);
    }

    // Guards `spare` and the probe; `state` is atomic so that available() can read it without the
    // lock.
    QMutex mutex;
    std::atomic<int> state { unknown };
    std::vector<Segment> spare;
};

SegmentPool& segments()
{
    // Never destroyed: at exit the server and the kernel drop the segments with the connection.
    static auto* pool = new SegmentPool;
    return *pool;
}

QImage grabShared(xcb_connection_t* c, xcb_window_t root, const QRect& rect, const PixelLayout& layout)
{
    const size_t size
        = static_cast<size_t>(bytesPerLine(layout, rect.width())) * static_cast<size_t>(rect.height());
    std::optional<Segment> segment = segments().take(size);
    if (!segment)
        return {};
    // The server writes the pixels before it replies, so waiting for the reply is what makes the
    // segment ready to read.
    const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c,
        xcb_shm_get_image(c, root, static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
            static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), ~0u,
            XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
        nullptr));
    QImage image;
    // A reused segment can hold older pixels beyond this grab, so the length comes from the reply,
    // capped at what is mapped here.
    if (reply)
        image = toImage(segment->address, std::min<size_t>(reply->size, segment->size), rect.width(),
            rect.height(), layout);
    // Must follow toImage(): once returned, another thread's grab may overwrite the segment. It
    // goes back after a failed request as well.
    segments().give(*segment);
    return image;
}

QImage grabPlain(xcb_connection_t* c, xcb_window_t root, const QRect& rect, const PixelLayout& layout)
{
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rect.x()),
            static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
            static_cast<uint16_t>(rect.height()), ~0u),
        nullptr));
    if (!reply)
        return {};
    // The pixels lie inside the reply's own memory, so they have to be copied before `reply` goes
    // out of scope.
    return toImage(xcb_get_image_data(reply.get()),
        static_cast<size_t>(xcb_get_image_data_length(reply.get())), rect.width(), rect.height(), layout);
}

} // namespace

bool X11ScreenSource::isAvailable()
{
    return X11Connection::isAvailable();
}

// Asks the server on every call, so a changed screen size is noticed. Failure gives an invalid
// size, which monitors() tests for.
QSize X11ScreenSource::rootSize()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return {};
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, X11Connection::rootWindow()), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QList<ScreenMonitor> X11ScreenSource::monitors()
{
    QList<ScreenMonitor> list;
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return list;
    const xcb_window_t root = X11Connection::rootWindow();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        // The 1 asks for active monitors only.
        const Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                ScreenMonitor monitor;
                monitor.id = it.data->name;
                monitor.name = QString::fromUtf8(X11Connection::atomName(it.data->name));
                monitor.geometry = QRect(it.data->x, it.data->y, it.data->width, it.data->height);
                monitor.primary = it.data->primary != 0;
                list.append(monitor);
            }
        }
    }
    // Reached without RandR, after a failed request and with an empty answer alike. If the root
    // size cannot be read either, the list stays empty.
    if (list.isEmpty()) {
        const QSize size = rootSize();
        if (size.isValid())
            list.append(ScreenMonitor { 0, QStringLiteral("screen"), QRect(QPoint(0, 0), size), true });
    }
    return list;
}

bool X11ScreenSource::hasSharedMemory()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return false;
    // The extension being present does not prove that the server can attach our memory, hence the
    // pool's probe.
    return segments().available();
}

QImage X11ScreenSource::grab(const QRect& rect, Method method)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return {};
    const xcb_window_t root = X11Connection::rootWindow();
    // The server refuses a GetImage that reaches outside the root window. The result can therefore
    // be smaller than `rect`: 100 pixels from x = 1900 on a root 1920 wide give an image 20 wide.
    const QRect area = rect.intersected(QRect(QPoint(0, 0), rootSize()));
    if (area.isEmpty())
        return {};
    const PixelLayout layout = rootPixelLayout(c, root);
    if (layout.kind == PixelLayout::Kind::unsupported) {
        qCWarning(lcPlatform) << "Platform: the screen's pixel format cannot be read";
        return {};
    }
    if (method != Method::getImage && hasSharedMemory()) {
        QImage image = grabShared(c, root, area, layout);
        // With `automatic`, a failed shared grab falls through to GetImage; with `sharedMemory`,
        // the null image is the answer.
        if (!image.isNull() || method == Method::sharedMemory)
            return image;
    } else if (method == Method::sharedMemory) {
        return {};
    }
    return grabPlain(c, root, area, layout);
}
