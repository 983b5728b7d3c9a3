#pragma once

#include "KivKit/Shot/Shot.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Captures a quit leaves for the history. Rendering a 4K shot with its annotations and filing it
// (private copy, thumbnail) takes seconds for a handful of editors, longer than a quit may hold
// the process; so the quit writes each one as a package (the shot and its annotations, named by
// the shot's id) into "Pending History" in the data folder, and the next launch renders them into
// the history in the background. A package goes only once its row is written: a kill or a crash
// at any point leaves it for the launch after.
class PendingHistory {
public:
    static PendingHistory& shared();

    // Packages live under `dataFolder` (none: unknown, nothing is kept there).
    explicit PendingHistory(std::function<std::optional<QString>()> dataFolder);
    ~PendingHistory();

    std::optional<QString> folder() const;
    // Creates the folder (private); false when there is none to write to.
    bool prepareFolder() const;
    // Where the package of the shot `id` is written.
    std::optional<QString> packageURL(const QUuid& id) const;
    // The packages waiting, oldest first. What a write killed half-way left is removed first.
    QStringList packages() const;

    // Renders each waiting package on a worker, one after another, hands the shot (the package's
    // id, date and context) to `record`, and removes the package only when `written` (which waits
    // for the history's write) answers that the shot's row is there; a refused write (a full disk,
    // a history that cannot be written) leaves the package for the next launch. `record` and
    // `written` are called on that worker. A package that cannot be read stays where it is. What
    // a whole run leaves is told to the user (leftMessage, as a toast). Main thread.
    void recordAll(std::function<void(const ShotPtr&)> record, std::function<bool(const QUuid&)> written);
    // The message a run of recordAll shows when it ends with packages left: `unreadable` that could
    // not be read, `unwritten` whose history row was refused. Both stay where they are. Title and
    // subtitle, in the interface language.
    static std::pair<QString, QString> leftMessage(int unreadable, int unwritten);
    // Ends a run of recordAll after the package in hand: what is left waits for the next launch.
    // Returns once no package is being recorded.
    void stop();

private:
    struct Run;
    std::function<std::optional<QString>()> dataFolder;
    std::shared_ptr<Run> run;
};
