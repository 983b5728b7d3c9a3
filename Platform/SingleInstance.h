#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// One running application per user. The program takes vantle:// links and file paths as its
// arguments; a later launch hands them to the running instance over a local socket that only the
// same user can reach, and ends. The running instance keeps what arrives (its own arguments
// first) in a queue until the application takes it.
//
// Which process is the running instance is settled by a lock on "vantle.lock" beside the socket,
// held for the whole life of that process (the system drops it when the process ends, however it
// ends). Only the holder of the lock ever removes or creates the socket, so a later launch can
// never take over from an instance that is slow to answer or stopped.
//
// start() needs no application object and creates no Qt object that does: main calls it before
// anything else, so a later launch hands over without paying for the GUI's start-up. Connections
// are served once an application object exists (serve(), called by start() when one does).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary, // this process is the running instance now
        handedOff, // another instance took the links and files; this process ends (exit status 0)
        refused, // another instance runs but did not take them (see failure()); this process ends
        alone, // no lock or socket could be made: this process runs without taking later launches
    };

    // Why a hand-over failed.
    enum class Failure {
        none,
        noAnswer, // the running instance did not answer in time (stopped or hanging)
        tooLarge, // the running instance refused the message as too large
        rejected, // the running instance answered something else
    };

    // "vantle.socket" in the user's runtime folder ($XDG_RUNTIME_DIR, private to the user).
    static QString defaultSocketPath();
    // Largest message the running instance takes, and the most links in one message.
    static constexpr qsizetype maximumMessage = 1 << 20;
    static constexpr int maximumUrls = 1000;

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // How long a later launch waits for the running instance to answer (5 s unless changed).
    void setReplyTimeout(int milliseconds) { replyTimeoutMs = milliseconds; }

    // Hands `urls` to the running instance, or becomes the running instance and queues them.
    Role start(const QList<QUrl>& urls);
    Failure failure() const { return lastFailure; }
    // Accepts later launches on the socket start() made; needs the application object.
    void serve();
    bool isListening() const;
    // Stops accepting later launches and removes the socket file, as the destructor does; the lock
    // stays held until the object or the process goes.
    void stopServing();
    // Tells later launches that this instance is ending and stops accepting them: a launch from
    // now on waits for this process to end and starts afresh, instead of handing its links to an
    // instance that will never open them.
    void announceEnding();
    // How long a later launch waits for an ending instance to be gone (10 s unless changed).
    void setEndingWait(int milliseconds) { endingWaitMs = milliseconds; }

    // The links and files named by program arguments: vantle:// and other links as they stand,
    // anything else as a file path relative to `workingDirectory`. Options ("-x") are skipped.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDirectory);

    // The program's arguments as text for urlsFromArguments. A path whose bytes are no UTF-8
    // becomes a link to it that Qt can open (read as text it would name a file that is not there).
    static QStringList argumentsFromSystem(
        int argc, const char* const* argv, const QByteArray& workingDirectory);

    // What the bytes a later launch sent so far say: not a launch message at all, not yet ended
    // by its empty line, or ended, with its links (at most maximumUrls; lines that are not
    // absolute links are left out).
    struct Message {
        enum class State { foreign, incomplete, complete };
        State state = State::incomplete;
        QList<QUrl> urls;
    };
    static Message readMessage(const QByteArray& bytes);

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
    Failure sendToRunning(const QList<QUrl>& urls, bool instanceStarting) const;
    // The lock file in `folder`, whatever sat at its name; -1 when there is none to be had.
    static int openLock(const QByteArray& folder);
    void writeState(const char* state) const;
    // Waits, while the lock's holder says it is ending, until the lock is ours; false when the
    // holder does not say so or outlasts the wait.
    bool takeLockFromEndingInstance();
    bool bindSocket();
    void accept();
    void readFrom(QLocalSocket* socket);

    QString socketPath;
    int replyTimeoutMs = 5000;
    int endingWaitMs = 10'000;
    bool ending = false;
    int lockDescriptor = -1;
    int listenDescriptor = -1;
    QLocalServer* server = nullptr;
    QList<QUrl> pending;
    Failure lastFailure = Failure::none;
};
