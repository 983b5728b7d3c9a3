#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// The application's connection to the X server: Qt's own xcb connection, shared by every X11
// backend of this folder. XCB is thread-safe, so backends may send requests from worker threads.
// Everything answers "unavailable" when the application does not run on an X server (another Qt
// platform, or no GUI application at all).
namespace X11Connection {

// Qt's connection, or null when there is none.
xcb_connection_t* connection();
bool isAvailable();
// The root window of the default screen (0 when unavailable).
uint32_t rootWindow();
// The atom of that name, interned once and remembered (0 when unavailable).
uint32_t atom(const char* name);
// The name of an atom (empty when unknown).
QByteArray atomName(uint32_t atom);
// Waits until the server has handled every request sent so far on the connection.
void sync();
// Sends what waits in the connection's buffer now, without waiting for an answer.
void flush();
// Whether the server offers the extension of that name.
bool hasExtension(const char* name);
// Whether some client owns the selection of that name (false when unavailable).
bool selectionHasOwner(const char* selection);

// Replies and errors of XCB are malloc'ed; this frees them.
struct FreeDeleter {
    void operator()(void* pointer) const;
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace X11Connection
