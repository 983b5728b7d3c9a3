#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The presets' logos, decoded once on a worker and kept for the preview and the exports. A logo
// is a file named in a setting, and decoding a large one took seconds: the canvas never waits for
// it. It asks with `ifReady`, paints without the logo meanwhile and is told by `ready` when to
// paint again; an export, already off the main thread, waits for the decode with `await`. A file
// replaced or removed at the same path is decoded anew. Any thread; `ready` is sent on the main
// thread.
class WatermarkLogos : public QObject {
    Q_OBJECT
public:
    static WatermarkLogos& shared();
    explicit WatermarkLogos(QObject* parent = nullptr);
    ~WatermarkLogos() override;

    // The logo at `path` when its decode has ended (none inside when the file gave no logo);
    // none while it is being decoded, and then `ready(path)` follows.
    std::optional<std::optional<QImage>> ifReady(const QString& path);
    // The logo at `path`, waiting for a decode under way or decoding it on the calling thread.
    std::optional<QImage> await(const QString& path);

signals:
    void ready(const QString& path);

private:
    struct State;
    std::shared_ptr<State> d;
};
