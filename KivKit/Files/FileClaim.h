#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Taking a file name without ever replacing what is already there. A name is claimed by creating
// it exclusively (never following a link); a taken name moves on to "name 2.ext", "name 3.ext"…,
// so two writers racing for the same name each end up with a file of their own.
namespace FileClaim {

// Candidate `number` for `path`: the path itself for 1, else the base name followed by a space
// and the number, with the same extension, in the same folder.
QString candidate(const QString& path, int number);

// The first candidate with nothing at its path. Not reserved: only for proposals shown to the user.
QString firstFree(const QString& path);

enum class Kind { file, folder };

struct Result {
    std::optional<QString> path; // the claimed name
    QString error; // why nothing could be claimed
};

// Claims the first free candidate by creating it: an empty file (owner-only), or an empty folder.
Result claim(const QString& path, Kind kind = Kind::file);

// Writes `data` into a claimed file, staged beside it and renamed over the claim, every byte
// checked. The file gets the user's usual permissions unless `ownerOnly`. On failure the claim is
// removed and the reason returned.
std::optional<QString> write(const QString& claimed, const QByteArray& data, bool ownerOnly = false);

// Creates the first free candidate with exactly `data` in it: the name appears only with its
// whole content (see AtomicFile::createNew), and a taken name moves on to the next one. The file
// gets the user's usual permissions unless `ownerOnly`. `errorCode` is the errno of a failure.
struct Created {
    std::optional<QString> path;
    QString error;
    int errorCode = 0;
};
Created create(const QString& path, const QByteArray& data, bool ownerOnly = false);

// Links an existing file to the first free candidate of `path` (its old name stays), never
// replacing anything.
Created linkTo(const QString& file, const QString& path);

// Why a file operation failed (an errno value), in the interface language for the common cases.
QString errorText(int error);

} // namespace FileClaim
