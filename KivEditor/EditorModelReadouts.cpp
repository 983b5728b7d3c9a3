// Readouts of the editor chrome and the values derived from the base image.
#include "KivEditor/EditorModel.h"

#include "KivKit/Kiv.h"
#include "KivKit/Shot/ShotNames.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"

#include <QFileInfo>

#include <cmath>

// Picks the box by precedence: the rectangle passed in, else the region, else the box around the
// selected annotations. With none of them the readout gets no text, which clears it.
void EditorModel::updateActiveBoxText(const std::optional<QRectF>& rect)
{
    std::optional<QRectF> box = rect;
    if (!box) {
        if (regionValue) {
            box = regionValue;
        } else if (!selectionSet.isEmpty()) {
            std::optional<QRectF> united;
            for (const Annotation& a : doc->annotations()) {
                if (!selectionSet.contains(a.id))
                    continue;
                const QRectF frame = a.frame();
                if (!united) {
                    united = frame;
                } else {
                    // The corners are compared by hand because QRectF::united skips null
                    // rectangles, while here a frame of zero size still stretches the box. Frames
                    // (10, 10, 20×20) and (40, 5, 10×10) give left 10, top 5, right 50, bottom 30,
                    // so 40 × 25.
                    const double l = std::min(united->left(), frame.left()),
                                 t = std::min(united->top(), frame.top());
                    const double r = std::max(united->right(), frame.right()),
                                 b = std::max(united->bottom(), frame.bottom());
                    united = QRectF(l, t, r - l, b - t);
                }
            }
            box = united;
        }
    }
    std::optional<QString> text;
    if (box) {
        // A rectangle dragged up or to the left has negative lengths; normalizing makes both
        // positive.
        const QRectF r = box->normalized();
        text = QString::number(displayLength(r.width())) + QStringLiteral(" \u00D7 ")
            + QString::number(displayLength(r.height()));
    }
    readoutModel.setActiveBoxText(text);
}

// Image pixels become points through the shot's scale unless the unit is pixels. Halves round away
// from zero: 301 px at scale 2 is 150.5, shown as 151.
int EditorModel::displayLength(double pixels) const
{
    const double value = unitPxValue ? pixels : pixels / doc->shot()->scale;
    return static_cast<int>(std::round(value));
}

QString EditorModel::imageSizeText() const
{
    const QSizeF size = doc->pixelSize();
    if (unitPxValue)
        return QStringLiteral("%1 \u00D7 %2 px").arg(qint64(size.width())).arg(qint64(size.height()));
    const double scale = doc->shot()->scale;
    return QStringLiteral("%1 \u00D7 %2 pt")
        .arg(qint64(std::round(size.width() / scale)))
        .arg(qint64(std::round(size.height() / scale)));
}

// The buffer is built once per base version and rebuilt when the version moves on. Callers share
// ownership, so a buffer they hold outlives its replacement in the cache.
std::shared_ptr<const KivEditor::PixelBuffer> EditorModel::pixelBuffer()
{
    if (pixelCache && pixelCache->first == doc->baseVersion())
        return pixelCache->second;
    auto buffer = KivEditor::PixelBuffer::create(doc->base());
    pixelCache = std::pair { doc->baseVersion(), buffer };
    return buffer;
}

std::optional<QColor> EditorModel::colorAt(double x, double y) const
{
    // Truncation goes toward zero, so -0.5 still counts as pixel 0 while -1 falls outside.
    const int px = static_cast<int>(std::trunc(x)), py = static_cast<int>(std::trunc(y));
    if (pixelCache && pixelCache->first == doc->baseVersion() && pixelCache->second) {
        const auto p = pixelCache->second->pixel(px, py);
        return QColor::fromRgbF(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f);
    }
    // Without a current buffer the pixel is read straight from the image; being const, this method
    // never fills the cache.
    const QImage& base = doc->base();
    if (px < 0 || py < 0 || px >= base.width() || py >= base.height())
        return std::nullopt;
    return base.pixelColor(px, py).toRgb();
}

// A cached answer is both returned and passed to the completion before the call ends, so a caller
// that uses both gets it twice. Otherwise the result is empty and the completion is called later
// from the main queue.
std::optional<QList<RecognizedLine>> EditorModel::recognizeText(
    std::function<void(const QList<RecognizedLine>&)> completion)
{
    const int version = doc->baseVersion();
    if (ocrCache && ocrCache->first == version) {
        if (completion)
            completion(ocrCache->second);
        return ocrCache->second;
    }
    // Recognition of a large shot takes seconds: a request for the image already being read
    // waits for that answer instead of starting another.
    const bool running = ocrWaiting.contains(version);
    // The lookup creates the entry even when there is no completion, and that entry is what marks
    // the version as being read. This is why the running test has to come first.
    auto& waiting = ocrWaiting[version];
    if (completion)
        waiting.append(std::move(completion));
    if (running)
        return std::nullopt;
    QPointer<EditorModel> self(this);
    auto recognize = Kiv::shared().recognizeText;
    const auto deliver = [self, version](const QList<RecognizedLine>& lines) {
        MainQueue::async([self, version, lines] {
            if (!self)
                return;
            // The answer is filed under the version it was requested for, so if the base has
            // changed since, readers comparing versions ignore it. The waiters are taken out of
            // the table before they run, so one that asks again finds the cache and leaves the
            // list being walked alone.
            self->ocrCache = std::pair { version, lines };
            const auto waiting = self->ocrWaiting.take(version);
            for (const auto& waiter : waiting)
                waiter(lines);
        });
    };
    // With no recognizer set, an empty list takes the same path and is cached like a real answer.
    if (recognize)
        recognize(doc->base(), deliver);
    else
        deliver({});
    return std::nullopt;
}

std::optional<QList<RecognizedLine>> EditorModel::cachedRecognition() const
{
    if (ocrCache && ocrCache->first == doc->baseVersion())
        return ocrCache->second;
    return std::nullopt;
}

// Lines read from an earlier base are dropped, since their positions belong to another image.
void EditorModel::storeRecognition(const QList<RecognizedLine>& lines, int baseVersion)
{
    if (baseVersion == doc->baseVersion())
        ocrCache = std::pair { baseVersion, lines };
}

QString EditorModel::suggestedName() const
{
    const std::optional<QString> file = doc->documentURL() ? doc->documentURL() : doc->shot()->fileURL;
    if (file) {
        // completeBaseName cuts just the last suffix: "a.b.png" gives "a.b".
        const QString base = QFileInfo(*file).completeBaseName();
        // A shot reopened from the history's private copy is filed under its id, which names
        // nothing for people: it is named like a new shot of its date instead.
        if (!UuidText::parse(base))
            return base;
    }
    if (doc->shot()->preferredName)
        return *doc->shot()->preferredName;
    return ShotNames::templateName(*doc->shot());
}
