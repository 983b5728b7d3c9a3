/*
 * Turns a list of timed images into one GIF held in memory. The distinct pictures are first
 * reduced to palette indices on worker threads, each into its own plain struct. The calling thread
 * then feeds giflib in a fixed order: version, screen descriptor, loop extension, frames, close.
 * Giflib hands its output to a callback that appends to a byte array. The first frame sets the
 * screen size, and a frame that failed or differs in size ends the encode without a result.
 */
#include "KivPlus/GIF/GifEncoder.h"

#include <QHash>
#include <QPainter>
#include <QThreadPool>

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace GifEncoderLocal {

// One frame reduced to indexed colour.
struct Reduced {
    int width = 0;
    int height = 0;
    // Rows are packed with no padding: pixel (x, y) is at y * width + x.
    std::vector<GifByteType> indices;
    std::vector<GifColorType> colors; // a power of two entries, 2 to 256
    bool ok = false;
};

// Rounds up to a power of two, as GIF colour tables require: 0 or 1 gives 2, 3 gives 4, 200 gives
// 256. Callers pass at most 256.
int mapSize(int count)
{
    int size = 2;
    while (size < count)
        size *= 2;
    return size;
}

// Tries an exact palette in one pass and falls back to giflib's quantizer at the 257th colour. An
// early return leaves `ok` false, which encode turns into a failed file.
Reduced reduce(const QImage& frame)
{
    Reduced out;
    // GIF has no partial alpha: frames are flattened onto white first.
    QImage image(frame.size(), QImage::Format_RGB32);
    if (image.isNull())
        return out;
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.drawImage(0, 0, frame);
    }
    out.width = image.width();
    out.height = image.height();
    // Widened before multiplying, so the product is not computed in int.
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    out.indices.resize(count);
    // The exact colours while there are 256 or fewer.
    QHash<QRgb, int> palette;
    bool exact = true;
    for (int y = 0; y < out.height && exact; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        GifByteType* target = out.indices.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            // The top byte is masked off so that the key is the colour alone.
            const QRgb rgb = line[x] & 0xFFFFFF;
            auto found = palette.constFind(rgb);
            if (found == palette.constEnd()) {
                // The break leaves this row and the outer condition stops the rest. Indices
                // written so far don't matter, as the quantizer fills the whole buffer again.
                if (palette.size() == 256) {
                    exact = false;
                    break;
                }
                // Indices follow first appearance: red, red, blue gives 0, 0, 1.
                found = palette.insert(rgb, static_cast<int>(palette.size()));
            }
            target[x] = static_cast<GifByteType>(*found);
        }
    }
    if (exact) {
        // Entries beyond the real colours are black padding that no pixel refers to.
        out.colors.assign(mapSize(static_cast<int>(palette.size())), GifColorType { 0, 0, 0 });
        for (auto it = palette.constBegin(); it != palette.constEnd(); ++it)
            out.colors[it.value()] = GifColorType { static_cast<GifByteType>(qRed(it.key())),
                static_cast<GifByteType>(qGreen(it.key())), static_cast<GifByteType>(qBlue(it.key())) };
        out.ok = true;
        return out;
    }
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const std::size_t row = static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            red[row + x] = static_cast<GifByteType>(qRed(line[x]));
            green[row + x] = static_cast<GifByteType>(qGreen(line[x]));
            blue[row + x] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    // Goes in as the most colours allowed and comes back as the number giflib made.
    int size = 256;
    std::vector<GifColorType> map(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(out.width), static_cast<unsigned>(out.height), &size,
            red.data(), green.data(), blue.data(), out.indices.data(), map.data())
        != GIF_OK)
        return out;
    // The map only shrinks here: 100 colours made cut it from 256 entries to 128.
    map.resize(static_cast<std::size_t>(mapSize(std::max(size, 2))), GifColorType { 0, 0, 0 });
    out.colors = std::move(map);
    out.ok = true;
    return out;
}

// Giflib's write callback. Returning the full length reports that the bytes were taken.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* sink = static_cast<QByteArray*>(gif->UserData);
    sink->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Closes the file on the early returns of encode; the successful path closes it by hand to see the
// result.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

bool writeFrame(GifFileType* gif, const Reduced& frame, double delay)
{
    GraphicsControlBlock control {};
    // Each frame is opaque and covers the whole screen, so the one before it needs no clearing.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = GifEncoder::hundredths(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
        return false;
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(frame.colors.size()), frame.colors.data());
    if (!map)
        return false;
    // Giflib keeps its own copy of the map, so this one is freed before the result is tested, on
    // success and failure alike.
    const bool described = EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!described)
        return false;
    for (int y = 0; y < frame.height; ++y) {
        auto* row
            = const_cast<GifByteType*>(frame.indices.data() + static_cast<std::size_t>(y) * frame.width);
        if (EGifPutLine(gif, row, frame.width) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace GifEncoderLocal

// The clamp keeps the value within the format's 16-bit delay field: a negative delay becomes 0,
// and anything above 655.35 s becomes 65535.
int GifEncoder::hundredths(double seconds)
{
    return static_cast<int>(std::clamp(std::floor(seconds * 100 + 0.5), 0.0, 65535.0));
}

std::optional<QByteArray> GifEncoder::encode(const std::vector<GifFrames::Frame>& frames)
{
    using namespace GifEncoderLocal;
    if (frames.empty())
        return std::nullopt;
    // A picture that comes back (the same step each way) is reduced once.
    std::vector<std::size_t> slot(frames.size());
    std::vector<const QImage*> unique;
    QHash<qint64, std::size_t> seen;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Copies of a QImage that share pixels share this key. A wipe between two different
        // pictures has 32 frames but only 17 to reduce: 15 steps and the two held images.
        const qint64 key = frames[i].image.cacheKey();
        auto found = seen.constFind(key);
        if (found == seen.constEnd()) {
            found = seen.insert(key, unique.size());
            unique.push_back(&frames[i].image);
        }
        slot[i] = *found;
    }
    // Reduced on a pool of this call's own: waiting on the shared pool from one of its own
    // threads could starve it.
    std::vector<Reduced> reduced(unique.size());
    {
        QThreadPool pool;
        // The vector already has its final size and each task writes only its own element, so no
        // lock is needed.
        for (std::size_t i = 0; i < unique.size(); ++i)
            pool.start([&reduced, &unique, i] { reduced[i] = reduce(*unique[i]); });
        pool.waitForDone();
    }
    // Declared before `gif` so that it is destroyed after it: closing on an early return may still
    // append here.
    QByteArray data;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&data, appendBytes, &error));
    if (!gif)
        return std::nullopt;
    // Extension blocks belong to GIF89a, and the version must be chosen before the screen
    // descriptor writes the header.
    EGifSetGifVersion(gif.get(), true);
    const int width = reduced[slot.front()].width;
    const int height = reduced[slot.front()].height;
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) != GIF_OK)
        return std::nullopt;
    // Loop for ever.
    static const GifByteType application[] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
    static const GifByteType loop[] = { 1, 0, 0 };
    if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) != GIF_OK
        || EGifPutExtensionBlock(gif.get(), sizeof application, application) != GIF_OK
        || EGifPutExtensionBlock(gif.get(), sizeof loop, loop) != GIF_OK
        || EGifPutExtensionTrailer(gif.get()) != GIF_OK)
        return std::nullopt;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Reduced& frame = reduced[slot[i]];
        if (!frame.ok || frame.width != width || frame.height != height)
            return std::nullopt;
        if (!writeFrame(gif.get(), frame, frames[i].delay))
            return std::nullopt;
    }
    // The file is whole only once giflib has closed it cleanly.
    GifFileType* open = gif.release();
    // The pointer was released first so that GifCloser cannot close the file a second time.
    if (EGifCloseFile(open, &error) != GIF_OK)
        return std::nullopt;
    return data;
}
