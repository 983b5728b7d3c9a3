#pragma once

#include <QList>
#include <QString>

// Paths a user, a link or a damaged setting can hand the program that are no honest picture or
// text: each is made in `folder` (a FIFO, a link to /dev/zero, a link loop, a 16000-pixel-square
// PNG that is small on disk, a PNG cut short). `name` is the file's name, `kind` says what it is.
struct HostileFile {
    QString kind;
    QString path;
};

namespace HostileFiles {

// Every kind, named `stem` plus a suffix (".png" unless `suffix` is given) inside `folder`.
QList<HostileFile> make(const QString& folder, const QString& suffix = QStringLiteral(".png"));

// A valid PNG of `side` by `side` one-bit pixels, all black: a few tens of kilobytes on disk for
// 16000², a gigabyte once decoded.
QByteArray flatPng(int side);

} // namespace HostileFiles
