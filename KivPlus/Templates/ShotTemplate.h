#pragma once

#include "KivEditor/EditorHooks.h"
#include "KivKit/Formats/RawEnum.h"
#include "KivKit/Shot/Shot.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

class EditorWindowController;

// One-click pictures made from an editor's shot: a bug-report card, a how-to card, a before/after
// pair with an image from the clipboard, and a copy with every sensitive finding pixelated. Each
// opens as a new shot in a new editor; the source document never changes. Sizes scale with the
// shot's pixels per point.
class ShotTemplate {
public:
    enum class Kind { bugReport, howTo, beforeAfter, privacyBlur };

    // One extra-menu item per template, in the order above.
    static QList<EditorHookItem> menuItems();
    // Renders the editor's document as a save would, makes the template's image from it and opens
    // it in a new editor; errors are toasts. Main thread.
    static void apply(Kind kind, EditorWindowController& editor);
    // The same from a rendered shot (the render of step one).
    static void applyTo(Kind kind, const ShotPtr& source);

    // The renders; none when no bitmap could be made. Any thread.
    static std::optional<QImage> bugReportCard(const Shot& shot);
    static std::optional<QImage> howToCard(const Shot& shot);
    static std::optional<QImage> beforeAfterCard(const QImage& before, const QImage& after, double scale);
    // A copy of the shot's image with every rectangle (pixels, top-left origin) grown a little,
    // cut to the image and pixelated from the untouched image, later over earlier.
    static std::optional<QImage> pixelateRegions(const Shot& shot, const QList<QRectF>& rects);
    // The image reduced to blocks of about `block` pixels (box averages) and blown up again without
    // smoothing.
    static std::optional<QImage> pixelate(const QImage& image, double block);
    // The block size of the privacy copy at a scale: 8 points, never under 6 pixels.
    static double blockSize(double scale);
    // The bug-report card's meta line: application, system and version, date; the parts present.
    static QString metaLine(const Shot& shot);
};

template <> struct RawCases<ShotTemplate::Kind> {
    static constexpr std::array<std::pair<ShotTemplate::Kind, const char*>, 4> table { {
        { ShotTemplate::Kind::bugReport, "bugReport" },
        { ShotTemplate::Kind::howTo, "howTo" },
        { ShotTemplate::Kind::beforeAfter, "beforeAfter" },
        { ShotTemplate::Kind::privacyBlur, "privacyBlur" },
    } };
};
