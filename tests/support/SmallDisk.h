#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

// A really full file system for the tests of writers: a small tmpfs mounted on a private folder
// where the process may mount (root), else a private folder under a file-size limit
// (RLIMIT_FSIZE) that makes any write past a few bytes fail as it would on a full disk.
class SmallDisk {
public:
    // A disk of `megabytes` (where a real tmpfs can be mounted).
    explicit SmallDisk(int megabytes = 1);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // The folder on the small disk; files put here before fill() stay readable.
    QString path() const { return dir.path() + QStringLiteral("/disk"); }
    // Whether a real tmpfs is in use (else the file-size limit).
    bool isMounted() const { return mounted; }
    // Uses up the space left: every later write of more than a few bytes fails.
    void fill();
    // Gives back the space fill() took.
    void free();

private:
    QTemporaryDir dir;
    bool mounted = false;
    bool limited = false;
    rlimit previous {};
};
