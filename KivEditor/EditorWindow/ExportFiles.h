#pragma once

#include "KivKit/Shot/Shot.h"

#include <QString>

#include <optional>
#include <utility>

// The PNG files that uploads and drag-outs hand to others: each in a new folder
// "KivEditor-XXXXXXXX" of the per-user private temporary folder, created exclusively and never
// through a link. The editor does not delete them (a drop target may read the file later); the
// private folder is swept by age.
namespace ExportFiles {

// "a/b" → "a-b.png", "" → "Vantle.png".
QString temporaryFileName(const QString& name);
// Creates a new folder "KivEditor-" + 8 upper-case hex digits in `parent`; none when it cannot.
std::optional<QString> makeExportFolder(const QString& parent);
// Writes the shot's image as PNG at 72 × its scale dpi under the name; on success sets the shot's
// file to the new file and returns it with the shot.
std::optional<std::pair<QString, ShotPtr>> writeTemporaryPNG(const ShotPtr& shot, const QString& name);
// The same inside `parent` (tests).
std::optional<std::pair<QString, ShotPtr>> writeTemporaryPNG(
    const ShotPtr& shot, const QString& name, const QString& parent);

} // namespace ExportFiles
