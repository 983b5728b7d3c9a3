#pragma once

#include "KivPlus/DesignQA/QAEngine.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// The report of a design comparison: the shot with every region boxed, numbered and labelled over
// a footer that lists them, and a Markdown text with the offset, the threshold and a table of the
// regions. Coordinates in both are points (pixels ÷ scale, cut toward zero).
class QAReport {
public:
    // Null when the bitmap cannot be made. Any thread.
    static QImage image(
        const QImage& shot, const std::vector<QAEngine::Region>& regions, const QString& title, double scale);

    // `dx`/`dy` in full shot pixels, `threshold` in whole percent.
    static QString markdown(const QString& title, const std::vector<QAEngine::Region>& regions, int dx,
        int dy, int threshold, double scale);

    // "<title> QA", made safe for a file name.
    static QString baseName(const QString& title);

    // The Markdown's closing image link to the PNG file written beside it.
    static QString imageLink(const QString& pngName);

    struct Saved {
        std::optional<QString> png; // both written when set
        std::optional<QString> markdown;
    };
    // Writes both files into `folder` under new names (never over another file), the Markdown
    // linking the PNG actually written. Nothing in `png` when the image or its file failed; the PNG
    // stays when only the Markdown failed.
    static Saved save(const QString& folder, const QImage& shot, const std::vector<QAEngine::Region>& regions,
        const QString& title, double scale, int dx, int dy, int threshold);
};
