#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The background pictures of beautify, kept as copies in the data folder's "Beautify" folder. A
// settings value names its picture by path; only a picture inside that folder is ever read, so a
// document or a stored value from elsewhere cannot make beautify read any other file.
namespace BeautifyPictures {

// The folder, created when missing; none when there is no data folder. Any thread.
std::optional<QString> folder();

// Copies a picture the user chose into the folder under a new name ("background-" and the file's
// name, numbered when taken) and returns the copy's path; none when the file is no image or the
// copy failed. Earlier copies are never replaced, so older documents keep their backgrounds.
std::optional<QString> importPicture(const QString& source);

// The picture a settings value names, when the path is a plain file of the folder that decodes as
// an image; none otherwise. Any thread.
std::optional<QImage> load(const QString& path);

} // namespace BeautifyPictures
