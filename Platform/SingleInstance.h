#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running application per user. The program takes vantle:// links and file paths as its
// arguments; a later launch hands them to the running instance over a local socket that only the
// same user can reach, and ends. The running instance keeps what arrives (its own arguments
// first) in a queue until the application takes it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary, // this process is the running instance now
        handedOff, // another instance took the links and files; this process ends (exit status 0)
        alone, // no socket could be made: this process runs without taking later launches
    };

    // "vantle.socket" in the user's runtime folder ($XDG_RUNTIME_DIR, private to the user).
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `urls` to the running instance, or becomes the running instance and queues them.
    Role start(const QList<QUrl>& urls);
    bool isListening() const;

    // Sends the links and files of these program arguments to the running instance; true once it
    // confirmed that it took them (the caller then ends with exit status 0).
    static bool handOff(const QStringList& arguments, const QString& socketPath = defaultSocketPath());
    static bool handOffUrls(const QList<QUrl>& urls, const QString& socketPath = defaultSocketPath());

    // The links and files named by program arguments: vantle:// and other links as they stand,
    // anything else as a file path relative to `workingDirectory`. Options ("-x") are skipped.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDirectory);

    // Appends to the queue and announces it.
    void enqueue(const QList<QUrl>& urls);
    // Everything queued so far, oldest first; the queue is empty afterwards.
    QList<QUrl> takePending();
    bool hasPending() const { return !pending.isEmpty(); }

signals:
    // Links or files were queued (from this launch or a later one).
    void received();
    // A later launch came without links or files: the user opened the application again.
    void reopenRequested();

private:
    bool listen();
    void accept();
    void readFrom(QLocalSocket* socket);

    QString socketPath;
    QLocalServer* server = nullptr;
    QList<QUrl> pending;
};
