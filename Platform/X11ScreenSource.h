#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// One monitor as the X server's RandR extension describes it, in root-window pixels.
struct ScreenMonitor {
    // The monitor's name atom: a number that stays the same while the server runs.
    quint32 id = 0;
    QString name;
    QRect geometry;
    bool primary = false;
};

// Still images of the screen straight from the X server's root window: through a shared memory
// segment (MIT-SHM) when the server offers one, else through a plain GetImage request. The pixels
// are what the screen shows, other programs' windows included; the pointer is never in them.
// Every function may be called from any thread.
class X11ScreenSource {
public:
    enum class Method {
        automatic, // shared memory when it works, else GetImage
        sharedMemory, // only shared memory (a null image without it)
        getImage, // only GetImage
    };

    static bool isAvailable();
    // The monitors of the screen in the server's order; one monitor covering the whole root window
    // when the server lists none.
    static QList<ScreenMonitor> monitors();
    static QSize rootSize();
    // Whether the server can hand images over through shared memory (asked once).
    static bool hasSharedMemory();

    // The pixels of `rect` (root coordinates, clipped to the root window) as an opaque
    // QImage::Format_RGB32 image in sRGB; a null image when the server cannot give them.
    static QImage grab(const QRect& rect, Method method = Method::automatic);
};
