#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/EditorWindow/RenderSnapshot.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QUuid>

#include <optional>

// The last full-size render of one editor's document, with what it was drawn from. An export of
// an unchanged document takes it instead of drawing every annotation of a 4K shot again; after
// an edit of drawable annotations only the places the edit touched are painted again, so a copy
// right after a change does not wait for a whole render either. The editor also has it brought
// up to date while it sits idle after a change. Used only on the export queue, whose jobs run
// one at a time.
class LastRender {
public:
    // The full render of `snapshot`: the kept one when it was drawn from the same inputs, else
    // the kept one painted again where the annotations changed, else a new one; the result is
    // kept. Null when the image could not be made (nothing is kept then).
    QImage fullRender(const RenderSnapshot& snapshot);

    // Above this share of the image's pixels, painting the changed places again costs more than
    // a full render on every core.
    static constexpr double largestRepaintShare = 0.35;

private:
    // What a full render depends on; images by their identity, which changes with their pixels,
    // so that the kept render holds on to no image but its own.
    struct Inputs {
        qint64 base = 0;
        QList<Annotation> annotations;
        QHash<QUuid, qint64> images;
        double scale = 1;
        bool unitPx = false;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const RenderSnapshot& snapshot);
    // The rectangles to paint again to go from a render of `was` to one of `now`, none when only a
    // full render will do: the base, the images or the options changed, an effect, a spotlight or
    // a pasted image changed, the unchanged annotations changed their order, or the changed
    // places cover too much of the image.
    static std::optional<QList<QRect>> changedPlaces(
        const Inputs& was, const Inputs& now, const RenderOptions& options, const QSize& size);

    std::optional<Inputs> source;
    QImage image;
    // What the kept render's drawable annotations were drawn over.
    QImage stage;
};
