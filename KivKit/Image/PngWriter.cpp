#include "KivKit/Image/PngWriter.h"

#include "Platform/ImageMemory.h"
#include "Platform/MainQueue.h"
#include "Platform/ParallelFor.h"

#include "KivKit/Image/PngChunks.h"
#include "KivKit/Image/PngDeflate.h"
#include "KivKit/Image/PngFilter.h"
#include "KivKit/Image/PngWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace PngWriterLocal {

// Raw bytes per band: small enough that a screen gives every core a few bands to balance the
// load, large enough that a band's deflate is not dominated by its start.
constexpr qsizetype targetBandBytes = 256 * 1024;
// From this much working memory on (a screen's worth, not an icon's), it is kept memory.
constexpr size_t largeWork = size_t(1) << 20;

// From this file size on, the compressed bands are copied into the file on several threads.
constexpr size_t parallelCopyBytes = size_t(1) << 20;

void rowBytes(const QImage& image, int y, bool alpha, uint8_t* out)
{
    PngFilter::pixelBytes(
        reinterpret_cast<const uint32_t*>(image.constScanLine(y)), size_t(image.width()), alpha, out);
}

bool rowsOpaque(const QImage& image, int from, int to)
{
    for (int y = from; y < to; ++y) {
        if (!PngFilter::opaque(
                reinterpret_cast<const uint32_t*>(image.constScanLine(y)), size_t(image.width())))
            return false;
    }
    return true;
}

// Whether a warm-up of the work memory is under way.
std::atomic<bool> preparingWork { false };

struct Band {
    int firstRow = 0;
    int rows = 0;
    uint8_t* filtered = nullptr; // this band's rows in the image's filtered bytes
    size_t filteredSize = 0;
    bool flat = false; // every row repeats the one above: nothing but zeros
    uint8_t* chunk = nullptr; // room for the whole IDAT chunk: length, type, data, CRC
    size_t chunkCapacity = 0;
    size_t chunkSize = 0;
    uint32_t adler = 0;
    bool ok = true;
};

// Bands of `bandRows` rows down the image's height.
std::vector<Band> cutBands(int height, int bandRows)
{
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[size_t(i)].firstRow = i * bandRows;
        bands[size_t(i)].rows = std::min(bandRows, height - bands[size_t(i)].firstRow);
    }
    return bands;
}

// Each band's share of the working memory for rows of `rowLength` bytes; the whole of it: the
// filtered bytes, then room for each band's compressed chunk.
size_t sizeBands(std::vector<Band>& bands, size_t rowLength)
{
    size_t workTotal = 0;
    for (Band& band : bands) {
        band.filteredSize = size_t(band.rows) * (rowLength + 1);
        band.chunkCapacity = 12 + 2 + PngDeflate::bound(band.filteredSize); // chunk frame, zlib header
        workTotal += band.filteredSize + band.chunkCapacity;
    }
    return workTotal;
}

// A chunk's length, type, data and CRC around the data already at chunk + 8.
void closeChunk(uint8_t* chunk, const char type[5], size_t dataSize)
{
    PngChunks::putBigEndian(chunk, static_cast<uint32_t>(dataSize));
    std::memcpy(chunk + 4, type, 4);
    PngChunks::putBigEndian(chunk + 8 + dataSize, PngDeflate::crc32(0, chunk + 4, dataSize + 4));
}

} // namespace PngWriterLocal

bool PngWriter::handles(const QImage& image)
{
    if (image.isNull())
        return false;
    const QPixelFormat format = image.pixelFormat();
    switch (format.colorModel()) {
    case QPixelFormat::Indexed:
    case QPixelFormat::Alpha:
        return true;
    case QPixelFormat::Grayscale:
        return image.depth() <= 8;
    case QPixelFormat::RGB:
    case QPixelFormat::BGR:
        return format.typeInterpretation() != QPixelFormat::FloatingPoint && format.redSize() <= 8
            && format.greenSize() <= 8 && format.blueSize() <= 8 && format.alphaSize() <= 8;
    default:
        return false;
    }
}

int PngWriter::automaticBandRows(int width, int height, int bytesPerPixel)
{
    const qsizetype rowBytes = qsizetype(width) * bytesPerPixel + 1;
    const qsizetype rows
        = std::max<qsizetype>(8, PngWriterLocal::targetBandBytes / std::max<qsizetype>(1, rowBytes));
    return static_cast<int>(std::min<qsizetype>(rows, std::max(1, height)));
}

std::optional<QByteArray> PngWriter::encode(const QImage& input, const Options& options)
{
    using namespace PngWriterLocal;
    if (!handles(input) || input.width() <= 0 || input.height() <= 0)
        return std::nullopt;
    // The three 32-bit layouts of a screen are read as they stand; anything else is brought to
    // ARGB32 first (exact for every format of 8 bits per channel or less).
    const QImage::Format format = input.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    QImage image = direct ? input : input.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    const int width = image.width();
    const int height = image.height();

    const int bandRows = std::clamp(
        options.bandRows > 0 ? options.bandRows : automaticBandRows(width, height, 4), 1, height);
    std::vector<Band> bands = cutBands(height, bandRows);
    const int bandCount = int(bands.size());

    // An alpha channel that is opaque everywhere (every screen grab has one) is left out.
    bool alpha = false;
    if (image.hasAlphaChannel()) {
        std::atomic<bool> transparent { false };
        ParallelFor::run(PngWorkers::pool(), bandCount, [&](int i) {
            if (!transparent.load(std::memory_order_relaxed)
                && !rowsOpaque(image, bands[i].firstRow, bands[i].firstRow + bands[i].rows))
                transparent = true;
        });
        alpha = transparent;
    }
    // Premultiplied colours are brought back exactly as Qt does it everywhere else (so a decoded
    // file equals the image converted to straight ARGB32); opaque pixels need no conversion.
    if (alpha && image.format() == QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int bytesPerPixel = alpha ? 4 : 3;
    const size_t rowLength = size_t(width) * bytesPerPixel;

    // The filtered bytes and, after them, room for each band's compressed chunk. A screen's worth
    // lives in kept memory of large pages: fresh pages would cost a fault each on first write,
    // more than the filtering itself on some machines (virtual ones above all), and a heap trim
    // between two saves hands the heap's free pages back.
    const size_t filteredTotal = size_t(height) * (rowLength + 1);
    const size_t workTotal = sizeBands(bands, rowLength);
    const bool large = workTotal >= largeWork;
    std::vector<uint8_t> smallWork(large ? 0 : workTotal);
    const ImageMemory::Block largeWorkBlock(large ? workTotal : 0);
    uint8_t* const work = large ? largeWorkBlock.data() : smallWork.data();
    if (!work)
        return std::nullopt;
    uint8_t* chunkRoom = work + filteredTotal;
    // Each band's chunk starts a bound's length after the one before and fills little of it (a
    // screen of text deflates to a hundredth): in huge pages the whole room would be resident.
    if (large)
        ImageMemory::adviseSmallPages(chunkRoom, workTotal - filteredTotal);
    for (Band& band : bands) {
        band.filtered = work + size_t(band.firstRow) * (rowLength + 1);
        band.chunk = chunkRoom;
        chunkRoom += band.chunkCapacity;
    }

    // Filtering: each band converts its rows (and the one above it, which its first row refers to).
    ParallelFor::run(PngWorkers::pool(), bandCount, [&](int i) {
        Band& band = bands[i];
        uint8_t* current = PngWorkers::threadRows(rowLength);
        uint8_t* above = current + rowLength;
        uint8_t* const scratch = above + rowLength;
        const bool hasAbove = band.firstRow > 0;
        if (hasAbove)
            rowBytes(image, band.firstRow - 1, alpha, above);
        int repeated = 0;
        for (int r = 0; r < band.rows; ++r) {
            rowBytes(image, band.firstRow + r, alpha, current);
            uint8_t* out = band.filtered + size_t(r) * (rowLength + 1);
            const PngFilter::Filtered filtered = PngFilter::filterRow(
                current, (r > 0 || hasAbove) ? above : nullptr, rowLength, bytesPerPixel, out, scratch);
            repeated += filtered.repeated ? 1 : 0;
            std::swap(current, above);
        }
        band.flat = repeated == band.rows;
    });

    // Bands of nothing but repeated rows compress to the same bytes when they have as many rows
    // and the same byte before them (all the run-length engine reads of what came before): each
    // such kind is deflated once and its chunk used for the others, so an almost empty desktop
    // deflates a few bands instead of every one.
    std::vector<int> sameAs(bands.size(), -1);
    if (options.deflate == Deflate::automatic) {
        std::map<std::tuple<int, uint8_t, bool>, int> firstOfKind;
        for (int i = 1; i < bandCount; ++i) {
            if (!bands[i].flat)
                continue;
            const Band& previous = bands[i - 1];
            const auto kind = std::make_tuple(
                bands[i].rows, previous.filtered[previous.filteredSize - 1], i == bandCount - 1);
            const auto [first, isNew] = firstOfKind.emplace(kind, i);
            if (!isNew)
                sameAs[i] = first->second;
        }
    }

    // Deflate: each band is one IDAT chunk; the previous band's bytes are its dictionary, the zlib
    // header opens the first one and the joined Adler-32 follows the last in a chunk of its own.
    ParallelFor::run(PngWorkers::pool(), bandCount, [&](int i) {
        Band& band = bands[i];
        if (sameAs[i] >= 0)
            return;
        PngDeflate::Engine engine = PngDeflate::Engine::zlib;
        if (options.deflate == Deflate::isal
            || (options.deflate == Deflate::automatic && !band.flat && PngDeflate::hasIsal()))
            engine = PngDeflate::Engine::isal;
        else if (options.deflate == Deflate::automatic && band.flat)
            engine = PngDeflate::Engine::zlibRuns;
        size_t header = 0;
        if (i == 0) {
            band.chunk[8] = 0x78, band.chunk[9] = 0x01;
            header = 2;
        }
        const Band* previous = i > 0 ? &bands[i - 1] : nullptr;
        const std::optional<size_t> written = PngDeflate::compress(engine, band.filtered, band.filteredSize,
            previous ? previous->filtered : nullptr, previous ? previous->filteredSize : 0,
            i == bandCount - 1, band.chunk + 8 + header, band.chunkCapacity - 12 - header);
        band.adler = PngDeflate::adler32(band.filtered, band.filteredSize);
        band.ok = written.has_value();
        if (!band.ok)
            return;
        closeChunk(band.chunk, "IDAT", header + *written);
        band.chunkSize = 12 + header + *written;
    });

    for (size_t i = 0; i < bands.size(); ++i) {
        if (sameAs[i] >= 0) {
            const Band& first = bands[size_t(sameAs[i])];
            bands[i].chunk = first.chunk;
            bands[i].chunkSize = first.chunkSize;
            bands[i].adler = first.adler;
            bands[i].ok = first.ok;
        }
    }
    uint32_t adler = bands.front().adler;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (!bands[i].ok)
            return std::nullopt;
        if (i > 0)
            adler = PngDeflate::adler32Combine(adler, bands[i].adler, bands[i].filteredSize);
    }

    QByteArray head;
    head.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    PngChunks::putBigEndian(reinterpret_cast<uint8_t*>(header.data()), static_cast<uint32_t>(width));
    PngChunks::putBigEndian(reinterpret_cast<uint8_t*>(header.data()) + 4, static_cast<uint32_t>(height));
    header[8] = 8; // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA : RGB
    // compression 0, filter method 0, no interlace
    PngChunks::appendChunk(head, "IHDR", header);
    const int dotsPerMeter = options.dotsPerMeter;
    PngChunks::appendMetadata(head, input, dotsPerMeter > 0 ? dotsPerMeter : input.dotsPerMeterX(),
        dotsPerMeter > 0 ? dotsPerMeter : input.dotsPerMeterY());
    QByteArray tail;
    QByteArray checksum;
    PngChunks::appendBigEndian(checksum, adler);
    PngChunks::appendChunk(tail, "IDAT", checksum);
    PngChunks::appendChunk(tail, "IEND", QByteArray());

    // One buffer for the file, its pages large where it spans them, the chunks copied in side by side.
    std::vector<size_t> at(bands.size());
    size_t total = size_t(head.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        at[i] = total;
        total += bands[i].chunkSize;
    }
    QByteArray png(qsizetype(total) + tail.size(), Qt::Uninitialized);
    auto* const file = reinterpret_cast<uint8_t*>(png.data());
    ImageMemory::adviseHugePages(file, size_t(png.size()));
    // A trim since the last save gave the heap's free pages back: fresh pages one fault each.
    ImageMemory::faultIn(file, size_t(png.size()));
    std::memcpy(file, head.constData(), size_t(head.size()));
    // A screen of text or a desktop compresses to a few hundred kilobytes, which one thread copies
    // sooner than the workers wake up; a photograph's megabytes are copied side by side.
    const auto copyBand = [&](int i) {
        std::memcpy(file + at[size_t(i)], bands[size_t(i)].chunk, bands[size_t(i)].chunkSize);
    };
    if (total < parallelCopyBytes) {
        for (int i = 0; i < bandCount; ++i)
            copyBand(i);
    } else {
        ParallelFor::run(PngWorkers::pool(), bandCount, copyBand);
    }
    std::memcpy(file + total, tail.constData(), size_t(tail.size()));
    return png;
}

namespace PngWriterLocal {

// The working memory an opaque image of that size takes (a grab is opaque), faulted in and left
// kept for its encode: the memory a trim gave back would be faulted in again while the save
// waits, a huge page's defragmentation at times among it. Only the start of each band's chunk
// room, which the deflate fills: a screen of text takes a few kilobytes of each.
void prepareWork(int width, int height)
{
    std::vector<Band> bands = cutBands(height, PngWriter::automaticBandRows(width, height, 4));
    const size_t rowLength = size_t(width) * 3;
    const size_t filteredTotal = size_t(height) * (rowLength + 1);
    const size_t workTotal = sizeBands(bands, rowLength);
    if (workTotal < largeWork)
        return;
    ImageMemory::Block work(workTotal);
    if (!work.data())
        return;
    ImageMemory::adviseSmallPages(work.data() + filteredTotal, workTotal - filteredTotal);
    ImageMemory::faultIn(work.data(), filteredTotal);
    constexpr size_t chunkStart = 16 * 1024;
    uint8_t* chunk = work.data() + filteredTotal;
    for (const Band& band : bands) {
        ImageMemory::faultIn(chunk, std::min(chunkStart, band.chunkCapacity));
        chunk += band.chunkCapacity;
    }
}

} // namespace PngWriterLocal

void PngWriter::prepare(QSize size)
{
    using namespace PngWriterLocal;
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0 || !PngWorkers::prepare(size_t(width) * 4))
        return;
    // Beside the workers' warm-up, not after it: a full-screen grab is saved a few milliseconds on.
    if (!preparingWork.exchange(true)) {
        GlobalQueue::async([width, height] {
            prepareWork(width, height);
            preparingWork = false;
        });
    }
}

void PngWriter::addEncodingThread(std::function<void(std::function<void()>)> post)
{
    PngWorkers::addEncodingThread(std::move(post));
}
