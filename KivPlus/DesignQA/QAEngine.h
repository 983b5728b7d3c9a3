#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Compares a shot of a built screen with the design export of that screen: finds the global offset
// at which they match best, the regions that still differ there, whether each region is the same
// content moved a little or different content, and paints a difference image.
//
// Every function is a function of its arguments and runs on any thread. Work runs on small grey
// buffers made by one fixed rule of our own (the image over white, an integer luma, an area-average
// scale), so results are the same on every machine.
class QAEngine {
public:
    // One 8-bit grey buffer, rows top first, 0 black … 255 white. Rows from `validH` down hold no
    // image and stay white.
    struct Grey {
        int w = 0;
        int h = 0;
        std::vector<std::uint8_t> px;
        int validH = 0;

        std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    };

    // The working pair: the shot's buffer `a`, the design's `b` and the working scale `f` (full shot
    // pixels per working pixel, at least 1).
    struct Prepared {
        Grey a;
        Grey b;
        double f = 1;
    };

    // One region that differs. `rect` is in full shot pixels; `dx`/`dy` in points, both present when
    // the content is the design's, displaced relative to the global alignment.
    struct Region {
        int id = 0;
        QRectF rect;
        std::optional<int> dx;
        std::optional<int> dy;

        // "content differs" in the interface language, or "Δx 5 · Δy -2 px".
        QString caption() const;
        bool operator==(const Region&) const = default;
    };

    struct Result {
        std::vector<Region> regions; // at most maxRegions
        QImage diffImage; // working resolution, RGBX; null when it could not be made
    };

    using Stale = std::function<bool()>;

    static constexpr int maxRegions = 60;
    static constexpr int maxWorkingWidth = 1200;

    // The design's height at `targetWidth` with its aspect kept: half away from zero, at least 1.
    static int scaledHeight(const QImage& image, int targetWidth);

    static Prepared prepare(const QImage& shot, const QImage& design);

    // The offset of the design's top-left corner in the shot, in full shot pixels; when `stale`
    // fires it returns at once with an offset the caller discards. The pair from prepare() saves
    // making the finest level again; the result is the same with or without it.
    static std::pair<int, int> align(
        const QImage& shot, const QImage& design, const Stale& stale, const Prepared* prepared = nullptr);

    // Nothing when `stale` fires at any check. `threshold` is a fraction of full scale, `scale` the
    // shot's pixels per point (at least 1).
    static std::optional<Result> compare(const QImage& shot, const QImage& design, const Prepared* prepared,
        int dx, int dy, const Stale& stale, double threshold, double scale);

    // The levels of the coarse-to-fine alignment, coarsest first, for a shot `width` pixels wide.
    static std::vector<int> levelWidths(int width);

    // The image over white as grey at full size, then area-averaged into the top `rows` rows of a
    // `w` × `h` buffer (the rest stays white).
    static Grey render(const QImage& image, int w, int h, int rows);
};
