#pragma once

#include <QByteArray>
#include <QString>

// Drag data that is larger than one X request may carry, handed to the program it is dropped on
// in pieces (the X11 incremental transfer, INCR). Qt's xcb drag source writes the whole of a
// format in one request: beyond the server's request limit (16 MB with big requests) that request
// broke the program's X connection, and the drop received nothing.
//
// A drag that carries such data registers it here before it starts; requests for that format on
// the drag's selection are then answered in pieces, other formats and small data as Qt does.
// Main thread. Does nothing when the application does not run on an X server.
namespace X11DragData {

// Answers requests for `mimeType` with `data` until the next offer or `withdraw`. The data must
// also be in the drag's QMimeData, so that the format is announced.
void offer(const QString& mimeType, const QByteArray& data);
void withdraw();

// The largest data one request may carry on this connection; larger data needs the pieces.
qsizetype singleRequestLimit();

} // namespace X11DragData
