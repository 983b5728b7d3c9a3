#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

// Our PNG encoder for every PNG the application writes. The image is cut into bands of rows that
// are filtered and deflated in parallel, then joined into one standard zlib stream, so a screen
// encodes in a fraction of the time of a one-thread writer. Colour type RGB when no pixel is
// transparent, RGBA otherwise, 8 bits per channel; the chunks are IHDR, iCCP (the colour space),
// pHYs (the resolution), oFFs (the offset), tEXt/iTXt (the image's text), IDAT and IEND.
// Thread-safe; may be called from any thread.
class PngWriter {
public:
    enum class Deflate {
        // Per band: zlib's run-length matching where every row repeats the one above (it squeezes
        // long runs of zeros several times smaller than ISA-L, and quickly), ISA-L for the rest. With rows
        // filtered
        // one by one, ISA-L's fastest level comes within a few percent of zlib's size on busy and
        // mostly flat bands alike, at a fraction of its time (bench/ImageCodecBench).
        automatic,
        isal,
        zlib,
    };

    struct Options {
        Deflate deflate = Deflate::automatic;
        // Rows per band; 0 chooses from the image's size.
        int bandRows = 0;
        // Resolution of both axes for pHYs; 0 takes the image's own.
        int dotsPerMeter = 0;
    };

    // PNG data of the image; none for a null image or when it cannot be encoded without loss
    // (see handles()).
    static std::optional<QByteArray> encode(const QImage& image, const Options& options);
    static std::optional<QByteArray> encode(const QImage& image) { return encode(image, Options {}); }

    // Whether the writer stores this image exactly: every format of 8 bits per channel or less.
    // Deeper formats (16-bit or floating-point channels) are left to a writer that keeps them.
    static bool handles(const QImage& image);

    // Readies the workers for an image of that size (a capture is about to be saved): those
    // that expired are started again and every worker's working memory is faulted in, on the
    // workers themselves, and so is the encode's working memory for the image. Returns at once;
    // any thread.
    static void prepare(QSize size);
    // A thread of the application's own that encodes (a save queue's): the caller of encode()
    // works on its image beside the workers, so prepare() readies that thread too, through `post`,
    // which runs a job on it. Any thread.
    static void addEncodingThread(std::function<void(std::function<void()>)> post);

    // Rows per band chosen for an image of that size.
    static int automaticBandRows(int width, int height, int bytesPerPixel);
};
