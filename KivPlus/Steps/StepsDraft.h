#pragma once

#include "KivKit/Shot/ShotContext.h"
#include "KivPlus/Steps/StepSnapshot.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

namespace StepsDraftLocal {
struct QueueHolder;
}

// The steps of the last recording on disk: a folder with one PNG per step and "draft.json". Every
// change rewrites the whole folder on a queue of its own, staged beside it and swapped in at once,
// and a newer write (or a clear) makes every older one give up, so only the newest list lands.
// persist, clear and restore on the main thread.
class StepsDraft {
public:
    explicit StepsDraft(const QString& directory);
    ~StepsDraft();

    QString directory() const;

    // Schedules a write of these steps; an empty list deletes the draft. Returns at once.
    void persist(const StepSnapshots& snapshots);
    // Gives up every pending write and deletes the draft; returns when it is gone.
    void clear();
    // Waits until every write asked for so far has ended.
    void flush();

    struct Restored {
        QImage image;
        double scale = 1;
        std::optional<QPointF> click;
        QString text;
        ShotContext context;
    };
    // The readable steps of the draft, in order, as many as the bounds allow; none when the
    // manifest cannot be read. Reads and decodes: on a worker, with restoreFrom.
    QList<Restored> restore() const;
    static QList<Restored> restoreFrom(const QString& directory);

    // The manifest's entries as stored; none when the manifest as a whole is unreadable (not an
    // object, a required member missing or of the wrong kind). An entry whose values cannot be
    // trusted (a file that is not a plain step image name, a scale that is not a finite positive
    // number, a click off the number line) is left out.
    struct Entry {
        QString file;
        double scale = 1;
        std::optional<QPointF> click;
        QString text;
        ShotContext context;
    };
    static std::optional<QList<Entry>> readManifest(const QByteArray& json);
    static QJsonObject entryJson(const Entry& entry);

    StepsDraft(const StepsDraft&) = delete;
    StepsDraft& operator=(const StepsDraft&) = delete;

private:
    struct Shared;
    struct Work;
    static void write(const std::shared_ptr<Work>& work);

    std::shared_ptr<Shared> state;
    // Declared after the state: it ends its jobs while the state still exists.
    std::shared_ptr<StepsDraftLocal::QueueHolder> queueHolder;
};
