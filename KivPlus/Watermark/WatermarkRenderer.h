#pragma once

#include "KivPlus/Watermark/WatermarkPreset.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <optional>

class QPainter;
class QPaintDevice;

// Draws a watermark preset over an image: one badge at its place on the 3 × 3 grid, or the text and
// graphic repeated diagonally over the whole image, in colours that read on the background when
// asked. Functions of their arguments; any thread.
class WatermarkRenderer {
public:
    // What a preset draws: its text (spaces and tabs trimmed; empty for a logo alone), its logo
    // when one loads, and the built-in mark in place of a logo that does not.
    struct Content {
        QString text;
        std::optional<QImage> logo;
        bool mark = false;

        bool hasGraphic() const { return logo.has_value() || mark; }
        bool isEmpty() const { return text.isEmpty() && !hasGraphic(); }
    };
    static Content contentOf(const WatermarkPreset& preset);
    // The same with the logo already decoded (none draws no graphic while `pending`, the mark
    // otherwise): the preview does not wait for a logo's decode.
    static Content contentOf(const WatermarkPreset& preset, std::optional<QImage> logo, bool pending = false);

    // The preset's logo, when its content asks for one and the file decodes.
    static std::optional<QImage> logoImage(const WatermarkPreset& preset);
    // A logo file: PNG, JPEG and the other raster formats, or SVG (drawn at up to 512 pixels).
    static std::optional<QImage> loadLogo(const QString& path);

    // A transparent image of the base image's size holding only the watermark (the preview), or
    // none when there is nothing to draw or no bitmap.
    static std::optional<QImage> overlay(const QImage& base, const WatermarkPreset& preset, double scale);
    static std::optional<QImage> overlay(
        const QImage& base, const Content& content, const WatermarkPreset& preset, double scale);
    // The image with the watermark drawn over it; the image itself when there is nothing to draw or
    // no bitmap could be made.
    static QImage bake(const QImage& image, const WatermarkPreset& preset, double scale);
    static QImage bake(
        const QImage& image, const Content& content, const WatermarkPreset& preset, double scale);

    // The badge's measures for an image W × H pixels.
    struct Badge {
        double height = 0;
        double fontSize = 0;
        double graphic = 0;
        double gap = 0;
        double inset = 0;
        double width = 0;
        QRectF exact; // before rounding to whole pixels
        QRect rect; // expanded to whole pixels
    };
    static Badge badgeGeometry(int imageWidth, int imageHeight, const WatermarkPreset& preset, double scale,
        double textWidth, bool hasText, bool hasGraphic);

    // The diagonal repeat's grid: 3 columns of W / 3, and rows of about two thirds of a column's
    // width (at least 3).
    struct Grid {
        int rows = 3;
        double cellWidth = 0;
        double rowHeight = 0;
    };
    static Grid repeatGrid(int imageWidth, int imageHeight);

    // The two layouts, drawn into a painter on a device of the image's size (`image` is the
    // background they are measured against).
    static void drawBadge(QPainter& painter, const Content& content, const WatermarkPreset& preset,
        const QImage& image, double scale);
    static void drawRepeated(
        QPainter& painter, const Content& content, const WatermarkPreset& preset, const QImage& image);

    // The interface font at a size in device pixels (fractions kept) for drawing on `device`.
    static QFont pixelFont(double pixels, QFont::Weight weight, const QPaintDevice& device);
    // The size of a text block in that font on that device.
    static QSizeF textSize(const QString& text, const QFont& font, const QPaintDevice& device);
};
