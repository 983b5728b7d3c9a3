#pragma once

#include "KivKit/Files/JsonListFile.h"
#include "Vantle/Share/SharedLink.h"

#include <QList>
#include <QObject>

#include <optional>

// The links the user created on the share service, newest first, kept in "shared-links.json" in
// the data folder (owner-only: it holds the delete tokens). Main thread.
class ShareStore : public QObject {
    Q_OBJECT
public:
    static ShareStore& shared();
    // A store over `file`, loaded at once.
    explicit ShareStore(const QString& file, QObject* parent = nullptr);

    const QList<SharedLink>& links() const { return list; }
    QString file() const { return store.path(); }
    // What to tell the user when the list read at start had links that could not be read, and
    // where they are kept; none when it read whole.
    std::optional<QString> unreadNotice() const;

    // Puts the link first, then saves.
    void add(const SharedLink& link);
    // Removes every link with the id, then saves.
    void remove(const QString& id);
    // Writes the list; false (and reported) when it could not be written; the list stays in memory.
    bool save();

signals:
    void changed();
    void saveFailed();

private:
    JsonListFile store;
    QList<SharedLink> list;
};
