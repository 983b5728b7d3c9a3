#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// A file whose name is no UTF-8 (made on a system or archive of another encoding) cannot be named
// through a QString: Qt turns the odd bytes into U+FFFD, and that names no file. Such a file is
// reached through a symbolic link in the private temporary folder, named after the file with its
// bytes read as Latin-1 so that the window title and the messages still show a name.
namespace ForeignNameLink {

// `path` (absolute, as the system names it) as Qt can open it: the path itself when its bytes read
// back unchanged, else a new link to it; none when the link cannot be made.
std::optional<QString> reachable(const QByteArray& path);

// The file a local file link names (a dropped or pasted file carries its name's bytes escaped, and
// may name this machine as "localhost"), as Qt can open it; the link's own reading when its bytes
// are UTF-8 or no link can be made.
QString localFile(const QUrl& url);

} // namespace ForeignNameLink
