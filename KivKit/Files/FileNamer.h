#pragma once

#include "KivKit/Shot/ShotContext.h"

#include <QDateTime>
#include <QString>

#include <optional>

// File names of saved shots: the expanded name template, and names the user types when renaming.
// Stateless; callable from any thread.
namespace FileNamer {

// Longest base name, in UTF-8 bytes. A file name may hold 255 bytes on Linux; the rest is room for
// an extension (".vantle"), a uniqueness suffix (" 99999") and the staging suffix of an atomic write.
inline constexpr int maxNameBytes = 230;

// The base name (no extension) of a saved shot: the template's {yyyy} {MM} {dd} {HH} {mm} {ss}
// (local time), {app}, {window} (first 60 characters of the title) and {n} (`counter`) filled in,
// characters that file systems or file managers refuse turned into "-", spaces and tabs trimmed;
// "Shot" when nothing is left.
QString name(const QString& nameTemplate, const QDateTime& date, const ShotContext& context, qint64 counter);

// A cleaned user-typed name, none when nothing is left.
std::optional<QString> sanitize(const QString& text);

// The first `count` characters as the user sees them (a letter with its marks is one).
QString firstCharacters(const QString& text, int count);

// The longest prefix of `text` that ends on a character boundary and takes at most `maxBytes`
// bytes in UTF-8.
QString truncatedToUtf8Bytes(const QString& text, int maxBytes);

} // namespace FileNamer
