#pragma once

#include <QString>

#include <functional>

class UserDefaults;

// At the very start of a launch: a program that runs from anywhere but an applications folder (a
// download, a mounted image) offers to move itself into "~/Applications". On yes it puts a
// verified copy there, starts that copy once this process has ended, moves the file it ran from to
// the Trash (unless it lies on a read-only mount) and quits. A program under /usr or /opt, where an
// install into any prefix puts it, or inside its build tree is in place and never asks. Main thread.
class MoveToApplications {
public:
    struct Answer {
        bool move = false;
        bool dontAskAgain = false;
    };

    struct Services {
        UserDefaults* defaults = nullptr; // null: the application's store
        // The running program's file, links resolved.
        std::function<QString()> programFile;
        // "KIV_MOVE_TEST_APPS_DIR" when set, else ~/Applications.
        std::function<QString()> targetFolder;
        std::function<QString()> realHome;
        std::function<QString()> downloadsFolder;
        std::function<bool()> sandboxed;
        // The offer, run modally, naming where the program runs from.
        std::function<Answer(const QString& location)> ask;
        // The "Couldn't move Vantle" alert.
        std::function<void()> reportFailure;
        std::function<bool(const QString& file)> isOnReadOnlyMount;
        // Into the user's trash by the desktop's trash rules; false leaves the file where it was.
        std::function<bool(const QString& file)> moveToTrash;
        // Tells the user the old copy could not be trashed and stays at `source`.
        std::function<void(const QString& source)> reportOldCopyStays;
        // Starts the copy once this process has ended; whether the helper started.
        std::function<bool(const QString& target)> relaunch;
        // The program now lives at `target` (the login entry follows it).
        std::function<void(const QString& target)> moved;
        std::function<void()> quit;

        static Services standard();
    };

    explicit MoveToApplications(Services services);

    // The whole offer; true when the copy is in place and about to start, so launching stops.
    bool moveIfNeeded();
    // Whether the offer would ask the user now (not declined for good, the program not in place).
    bool wouldAsk() const;

    // Whether the program needs no move: under the target folder, ~/Applications, an install
    // prefix or its build tree (and always in the sandboxed build).
    bool isInPlace(const QString& program) const;
    QString targetFolder() const;
    // Where the program runs from, as the offer says it: "the disk image", "your Downloads folder"
    // or the name of its folder.
    QString runningLocationText(const QString& program) const;
    // Whether one of the program's folders holds a CMake cache (a build tree: `make run`).
    static bool isInBuildTree(const QString& program);
    // Whether the program lies where an install puts it, in any prefix ("<prefix>/libexec/vantle").
    static bool isInstalled(const QString& program);

    static inline const QString dontAskKey = QStringLiteral("move.dontAskApplications");
    static constexpr const char* targetVariable = "KIV_MOVE_TEST_APPS_DIR";

private:
    UserDefaults& defaults() const;

    Services s;
};
