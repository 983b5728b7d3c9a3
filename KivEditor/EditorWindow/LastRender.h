#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/EditorWindow/RenderSnapshot.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>

#include <optional>

// The last full-size render of one editor's document, with what it was drawn from. An export of
// an unchanged document takes it instead of drawing every annotation of a 4K shot again; the
// editor also has it drawn while it sits idle after a change, so that a copy right after rarely
// waits for a render. Used only on the export queue, whose jobs run one at a time.
class LastRender {
public:
    // The full render of `snapshot`: the kept one when it was drawn from the same inputs, else a
    // new one, which is kept. Null when the image could not be made (nothing is kept then).
    QImage fullRender(const RenderSnapshot& snapshot);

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

    std::optional<Inputs> source;
    QImage image;
};
