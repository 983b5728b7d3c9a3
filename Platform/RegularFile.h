#pragma once

#include <QByteArray>

// The one way our readers of outside files open and read one: asked what it is by name first, so
// that a device is never opened, then opened without blocking (a FIFO would wait for a writer for
// good) and asked again of the open file, which is what is read, so that a swap of the name in
// between changes nothing; only a regular file within the caller's size is kept, and it is read
// no further than that size. `OutsideFile` (a path from anywhere) and `ContainedFile` (a name
// inside an outside folder) word the outcomes for their callers.
namespace RegularFile {

enum class Failure {
    none,
    system, // the call failed: `error` says why (missing, no permission, a link where none is taken…)
    notRegular, // a folder, FIFO, device or socket
    tooLarge, // more bytes than the caller takes
};

// An open file: its descriptor (closed with the object) and its size when opened.
class Open {
public:
    Open() = default;
    ~Open();
    Open(Open&& other) noexcept;
    Open& operator=(Open&& other) noexcept;
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

    Failure failure = Failure::system;
    int error = 0;
    qint64 size = 0;

    bool isOpen() const { return fd >= 0; }
    int descriptor() const { return fd; }
    // Hands the descriptor over to the caller, who closes it from now on.
    int release();

private:
    friend Open openAt(int, const char*, qint64, bool);
    int fd = -1;
};

// Opens `name` inside the folder open at `folder` (AT_FDCWD: the working folder, or `name` is
// absolute) for reading, following a link at the name only when asked. The descriptor blocks as
// usual once open: a regular file's reads never wait for anyone.
Open openAt(int folder, const char* name, qint64 maxBytes, bool followLinks);

struct Read {
    Failure failure = Failure::none;
    int error = 0;
    QByteArray data;
};

// The rest of the open file, up to `maxBytes`: a file that has grown beyond that since it was
// opened is refused rather than read on.
Read readAll(const Open& file, qint64 maxBytes);

} // namespace RegularFile
