#pragma once

#include "KivEditor/EditorDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The packages a quit writes (the documents the user saves, and the captures it leaves for the
// history), side by side on workers, so that the interface is not held while 4K images are
// encoded. The process waits for them before it ends. Until a package is whole, the draft of the
// same work stays in the drafts folder: a kill meanwhile loses nothing.
class QuitPackageWrites {
public:
    static QuitPackageWrites& shared();

    // Starts writing `snapshot` to `destination` on a worker; `draft` holds the same work.
    // `fallback` runs on the main thread in `finish` when the write failed; `before` runs on the
    // worker first.
    void start(EditorDocument::SaveSnapshot snapshot, const QString& destination,
        std::optional<QString> draft,
        EditorDocument::FilePermissions permissions = EditorDocument::FilePermissions::standard,
        std::function<void()> fallback = {}, std::function<void()> before = {});
    bool isEmpty() const { return writes.isEmpty(); }
    // The drafts of the writes started and not yet handed back by `finish`.
    QStringList drafts() const;

    struct Outcome {
        QString destination;
        std::optional<QString> draft;
        std::optional<EditorDocument::FileError> error;
        std::function<void()> fallback;
    };
    // Waits for every write started, in the order they were started, and forgets them; runs the
    // fallback of each that failed.
    QList<Outcome> finish();

private:
    struct Write;
    QList<std::shared_ptr<Write>> writes;
};
