#pragma once

#include "KivFloat/ThumbnailCard/EncodedImage.h"
#include "KivKit/Shot/Shot.h"

#include <QString>

#include <chrono>
#include <optional>

// The files a thumbnail card hands to another application when the user drags an unsaved shot:
// "Vantle-drag-" + the first 8 characters of the shot's id, a folder in the private temporary
// folder (owner only), holding the shot named by the name template. Never the shared /tmp.
namespace ThumbnailDragFile {

inline const QString folderPrefix = QStringLiteral("Vantle-drag-");

// The folder of a shot's drag files (not created).
QString folderFor(const Shot& shot);

// Writes the encoded bytes under the name the template gives now (the counter is read, never
// advanced), replacing an earlier drag's file of that name without following links; the file is
// readable by the owner only. None when the folder or the file cannot be written.
std::optional<QString> write(const Shot& shot, const EncodedImage& encoded);

// Removes drag folders older than `maxAge` (left by earlier runs), never following links.
int sweep(std::chrono::seconds maxAge);

} // namespace ThumbnailDragFile
