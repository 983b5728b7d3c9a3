#pragma once

#include <QString>

// The user's trash as the freedesktop.org trash rules lay it out: "$XDG_DATA_HOME/Trash" (else
// "$HOME/.local/share/Trash") with "files" and "info" in it, made when missing. A file is moved
// there only within one file system, with its ".trashinfo" written first; nothing is ever written
// anywhere else (a relative data folder is no trash).
namespace HomeTrash {

// The trash folder; empty when neither $XDG_DATA_HOME nor $HOME names an absolute folder.
QString folder();

// Moves `file` into the trash under a name not taken yet. False, with the file left where it was,
// when the trash cannot be made or lies on another file system.
[[nodiscard]] bool moveToTrash(const QString& file);

} // namespace HomeTrash
