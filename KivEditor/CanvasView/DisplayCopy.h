#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A large image shown much smaller than its pixels, kept as a copy at the scale it is shown and
// made on a worker. Drawn pixel for pixel the copy costs a blit, where the image itself is
// resampled from tens of millions of pixels at every paint: the first paint of a 4K editor over a
// 24-megapixel photo held the interface for that long. One copy is kept: the last one asked for.
class DisplayCopy {
public:
    DisplayCopy();
    ~DisplayCopy();
    DisplayCopy(const DisplayCopy&) = delete;
    DisplayCopy& operator=(const DisplayCopy&) = delete;

    // Whether `image` drawn at `scale` device pixels per image pixel is large and small enough
    // for a copy to pay.
    static bool worthCopying(const QImage& image, double scale);
    // Whether `image` has the pixels (some 16 million, more than a 4K screenshot) for which a copy
    // pays at a scale small enough.
    static bool isLarge(const QImage& image);
    // `image` at `scale`, each pixel the average of the area it covers, to be drawn on a device
    // of `deviceRatio` pixels per point; on any thread.
    static QImage make(const QImage& image, double scale, double deviceRatio);

    // The copy of `image` at `scale` for a device of `deviceRatio` when it is ready. Otherwise
    // none, and one is made on a worker (after the one being made, if any), `onReady` being called
    // on the main thread when it is.
    const QImage* copyFor(const QImage& image, double scale, double deviceRatio);
    std::function<void()> onReady;

private:
    struct Key {
        qint64 image = 0;
        double scale = 0;
        double deviceRatio = 1;
        bool operator==(const Key& other) const;
    };
    void makeOnWorker(const QImage& image, Key key);

    std::optional<std::pair<Key, QImage>> ready;
    bool making = false;
    // Cleared when the copy's owner goes, so that a worker's late copy finds no one to give it to.
    std::shared_ptr<DisplayCopy*> self;
};
