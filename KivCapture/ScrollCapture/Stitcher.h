#pragma once

#include "Platform/ImageMemory.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Joins the frames of a scrolling capture into one tall image. Every frame is a grab of the same
// screen rectangle taken after the page moved; content must enter at the bottom (the session turns
// upward and sideways frames before they come here). Frames are compared through row signatures:
// for every pixel row, up to 24 sums of luma over equal horizontal buckets. From them the stitcher
// decides whether a frame is unchanged, where a sticky header and footer end and how far the page
// moved, then keeps the rows that newly came into view.
//
// Not thread-safe: one capture task creates it, adds every frame and assembles the image.
class Stitcher {
public:
    // One frame reduced to its rows: bucket b of row r is values[r × buckets + b].
    struct Sig {
        int rows = 0;
        int buckets = 0;
        std::vector<int32_t> values;
        int bucketPixels = 1;

        const int32_t* row(int r) const { return values.data() + static_cast<size_t>(r) * buckets; }
    };

    // What adding a frame did.
    struct Step {
        enum class Kind {
            appended, // accepted as the new reference; `rows` committed by this call (a first frame: its
                      // height)
            unchanged, // the same content at the same place as the reference
            noMatch, // no place found for the frame; nothing changed
        };
        Kind kind = Kind::noMatch;
        int rows = 0;

        static Step appended(int rows) { return { Kind::appended, rows }; }
        static Step unchanged() { return { Kind::unchanged, 0 }; }
        static Step noMatch() { return { Kind::noMatch, 0 }; }
        bool operator==(const Step&) const = default;
        // "appended(300)", "unchanged", "noMatch".
        QString text() const;
    };

    // `width`: the pixel width of every frame; `limitPx`: the requested height limit.
    Stitcher(int width, int limitPx);

    // `hint`: the movement in pixels the caller expects since the reference frame (0: none);
    // `noHint`: do not use the hint at all.
    Step add(const QImage& image, int hint, bool noHint);
    // Makes room for the rows the next frame can add and touches that memory now, so that a
    // capture pays for fresh memory while it waits for the page rather than while it stitches.
    void prepareNext();
    // The assembled output, cut at the limit; none without any frame or when no bitmap can be made.
    // Empties the stitcher (the next frame starts over as a first frame); the heights stay.
    std::optional<QImage> image();

    // Height of the image image() would give now, before the limit.
    int totalHeight() const { return total; }
    int limit() const { return heightLimit; }
    int width() const { return frameWidth; }
    int committedEnd() const { return committed; }
    // Copies of the committed pieces of the output, top to bottom (for inspection).
    std::vector<QImage> strips() const;
    // The movement in pixels that the latest accepted frame showed against its reference; none for
    // a first frame.
    std::optional<int> lastShift() const { return shiftFound; }

    // The output limit for frames of that width: at most 120 million pixels (2000 rows above a
    // width of 60,000), at least 1000 rows unless the pixel bound says less.
    static int limitFor(int width, int limitPx);
    // Two bucket values match when they differ by at most this.
    static int tolerance(const Sig& sig) { return std::max(2, 2 * sig.bucketPixels); }
    static std::optional<Sig> signature(const QImage& image);
    // Rows from `from` up to `to` with contrast across their width that are not a repeat of the row
    // above: the rows a movement can be recognised by.
    static std::vector<int> keyRows(const Sig& sig, int from, int to);
    // How far the content moved up between the reference and the new frame, within the band of
    // rows from `header` up to `bandEnd`; none when no movement scores well enough.
    static std::optional<int> findShift(
        const Sig& reference, const Sig& next, int header, int bandEnd, int hint, bool noHint);

private:
    bool reserveRows(int rows);
    bool writeRows(const QImage& frame, int first, int count, int at);
    void clearCanvas();

    int total = 0;
    // The committed rows lie one after the other in one growing buffer, which becomes the output
    // without another copy; the rows after them hold the reference frame until it is committed.
    ImageMemory::Block canvas;
    int canvasRows = 0;
    int touchedRows = 0; // rows of the canvas whose memory has been written at least once
    std::vector<std::pair<int, int>> committedStrips; // first canvas row, rows
    int stripsHeight = 0;
    std::optional<QImage> last;
    std::optional<Sig> lastSig;
    int committed = 0;
    int frameWidth;
    int heightLimit;
    std::optional<int> shiftFound;
};
