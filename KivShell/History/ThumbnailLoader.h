#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

// Reads history thumbnails for the lists that show them, off the main thread: a list asks for a
// file's image while painting, gets the cached image or none at once, and repaints when `loaded`
// names that file. Decoded images go into ThumbnailCache on the main thread. A file that cannot
// be read is not read again until the history changes. Main thread.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static ThumbnailLoader& shared();

    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The cached image, or a null image while it is being read (or cannot be read).
    QImage image(const QString& path);
    // Forgets the files that could not be read, so that they are tried again.
    void retryFailed();
    // Waits for the reads under way (their results still arrive through the event loop).
    void waitForDone();

    // Decodes one thumbnail file; any thread.
    static QImage decode(const QString& path);

signals:
    void loaded(const QString& path);

private:
    QThreadPool pool;
    QSet<QString> pending;
    QSet<QString> failed;
};
