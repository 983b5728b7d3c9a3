/*
 * Finds where a design sits on an editor's shot and how the two differ. A new design goes through
 * setDesign() to realign(), which searches for the offset on the pool, and the result comes back
 * to the main thread and starts a comparison through scheduleCompare() and startCompare(). Each
 * request takes a new generation number; jobs test it between steps, and again on the main thread
 * before they write to the model, so an overtaken job leaves no trace. The prepared data and the
 * placed picture are cached under the design's cache key.
 */
#include "KivPlus/DesignQA/DesignQAModel.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>

#include <cmath>

namespace DesignQAModelLocal {

using PlusLang::pick;

// A missing, infinite or NaN value gives the fallback. The range is not checked.
double stored(const UserDefaults& store, const QString& key, double fallback)
{
    const std::optional<double> value = store.realValue(key);
    return value && std::isfinite(*value) ? *value : fallback;
}

// The design scaled to the shot's width and placed at the offset on a transparent canvas of the
// shot's size.
QImage placedDesign(const QImage& shot, const QImage& design, int dx, int dy)
{
    QImage canvas(shot.size(), QImage::Format_ARGB32_Premultiplied);
    // The canvas is null when the shot is empty or memory runs out, and a painter cannot draw on
    // it. The caller tests for null before publishing.
    if (canvas.isNull())
        return canvas;
    const QColorSpace space = shot.colorSpace();
    canvas.setColorSpace(space.isValid() ? space : QColorSpace(QColorSpace::SRgb));
    // A new QImage's pixels are uninitialised, so the parts the design does not cover must be
    // cleared.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the width is forced to the shot's; the height follows from the design. Whatever the
    // offset moves outside the canvas is cut off.
    painter.drawImage(QRectF(dx, dy, shot.width(), QAEngine::scaledHeight(design, shot.width())), design);
    return canvas;
}

} // namespace DesignQAModelLocal

DesignQAModel::DesignQAModel(EditorWindowController& controller, QObject* parent)
    : DesignQAModel(controller, UserDefaults::standard(), parent)
{ }

// The store is kept by reference and must outlive the model. A design found here starts aligning
// before anyone can connect to changed(), so an observer has to read the current state once after
// connecting.
DesignQAModel::DesignQAModel(EditorWindowController& controller, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , editor(&controller)
    , store(defaults)
{
    using namespace DesignQAModelLocal;
    const EditorDocumentPtr document = controller.editorDocument();
    shotImage = document->shot()->image;
    // At least 1, so that nudge() moves by one pixel or more: a scale of 0.5 would otherwise
    // truncate to a step of 0.
    shotScale = std::max(1.0, document->shot()->scale);
    shotTitle = PlusFiles::titleOf(&controller);
    thresholdPercent = stored(defaults, thresholdKey, 8);
    gridPoints = stored(defaults, gridKey, 8);
    columnCount = stored(defaults, columnsKey, 0);
    reveal = FileViewer::reveal;
    compareTimer.setSingleShot(true);
    compareTimer.setInterval(debounceMs);
    connect(&compareTimer, &QTimer::timeout, this, [this] { startCompare(timedGeneration); });
    // The topmost pasted layer, when its picture is there; else the clipboard's image.
    const QList<Annotation>& annotations = document->annotations();
    for (auto it = annotations.crbegin(); it != annotations.crend(); ++it) {
        if (it->kind != AnnotationKind::image)
            continue;
        if (it->imageID) {
            const auto picture = document->images().constFind(*it->imageID);
            if (picture != document->images().constEnd()) {
                setDesign(*picture, pick("The pasted layer", "Lớp ảnh đã dán"));
                return;
            }
        }
        // Only the topmost image layer is considered. If its picture is missing, the search ends
        // here and does not go on to a lower layer.
        break;
    }
    // Finding nothing is no error here, so there is no toast, unlike in useClipboard(). The design
    // stays null, and realign() and scheduleCompare() then return at once.
    if (const std::optional<QImage> image = Clipboard::readImage(); image && !image->isNull())
        setDesign(*image, pick("Image on the clipboard", "Ảnh trong clipboard"));
}

DesignQAModel::~DesignQAModel()
{
    // Running jobs stop at their next check.
    nextGeneration();
}

// Called on the main thread, but the lock is needed because pool jobs read the value at the same
// time. The returned number is the request's ticket.
quint64 DesignQAModel::nextGeneration()
{
    const std::lock_guard guard(generation->lock);
    return ++generation->value;
}

// Callable from any thread. Jobs hold the counter weakly, so a counter that died with its model
// counts as stale too.
bool DesignQAModel::isStale(const std::weak_ptr<Generation>& state, quint64 wanted)
{
    const std::shared_ptr<Generation> alive = state.lock();
    if (!alive)
        return true;
    const std::lock_guard guard(alive->lock);
    return alive->value != wanted;
}

// Both caches go, but the placed picture, the difference and the regions of the previous design
// stay until the next comparison publishes.
void DesignQAModel::setDesign(const QImage& image, const QString& name)
{
    preparedCache.reset();
    placedKey.reset();
    designImage = image;
    designSource = name;
    emit changed();
    realign();
}

bool DesignQAModel::useDesignFile(const QString& path)
{
    const std::optional<QImage> image = ImageCodec::decodeFile(path);
    if (!image || image->isNull())
        return false;
    setDesign(*image, QFileInfo(path).fileName());
    return true;
}

void DesignQAModel::useClipboard()
{
    using DesignQAModelLocal::pick;
    if (const std::optional<QImage> image = Clipboard::readImage(); image && !image->isNull()) {
        setDesign(*image, pick("Image on the clipboard", "Ảnh trong clipboard"));
        return;
    }
    PlusToast::show(
        pick("No image on the clipboard", "Clipboard không có ảnh"), std::nullopt, KivMood::error);
}

void DesignQAModel::realign()
{
    if (designImage.isNull())
        return;
    // A delayed comparison still waiting would use the offset that is about to be replaced.
    compareTimer.stop();
    const quint64 g = nextGeneration();
    pending = true;
    emit changed();
    const std::weak_ptr<Generation> state = generation;
    const QPointer<DesignQAModel> self(this);
    GlobalQueue::pool().start([state, g, self, shot = shotImage, design = designImage] {
        if (isStale(state, g))
            return;
        auto prepared = std::make_shared<const QAEngine::Prepared>(QAEngine::prepare(shot, design));
        // The callback lets a long search stop early; a result from a stopped search is dropped by
        // the check on the main thread.
        const auto [dx, dy] = QAEngine::align(
            shot, design, [state, g] { return isStale(state, g); }, prepared.get());
        // Posted to the application object, since the model may be destroyed while the worker is
        // here. Whether it still exists is tested on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, state, g, prepared, key = design.cacheKey(), dx = dx, dy = dy] {
                if (!self || isStale(state, g))
                    return;
                // Stored before the comparison is scheduled, so that startCompare() finds it and
                // does not prepare the same pair again.
                self->preparedCache = PreparedCache { key, prepared };
                self->offsetX = dx;
                self->offsetY = dy;
                emit self->changed();
                self->scheduleCompare(true);
            },
            Qt::QueuedConnection);
    });
}

// The new generation is taken at once even for a delayed start, so a comparison already running
// stops without waiting for the timer.
void DesignQAModel::scheduleCompare(bool immediate)
{
    if (designImage.isNull())
        return;
    compareTimer.stop();
    const quint64 g = nextGeneration();
    pending = true;
    emit changed();
    if (immediate) {
        startCompare(g);
        return;
    }
    // The timer's signal carries no argument, so the ticket waits here. Each call restarts the 60
    // ms: calls at 0, 30 and 50 ms lead to one comparison, at 110 ms.
    timedGeneration = g;
    compareTimer.start();
}

// Everything the job needs is captured by value here, so later changes to the model cannot reach
// it. The threshold goes in as a fraction: 8 percent becomes 0.08.
void DesignQAModel::startCompare(quint64 g)
{
    const qint64 key = designImage.cacheKey();
    std::shared_ptr<const QAEngine::Prepared> cached;
    if (preparedCache && preparedCache->designKey == key)
        cached = preparedCache->prepared;
    // The placed picture depends only on the design and the offset, so a change of threshold alone
    // reuses the last one.
    const bool needsPlacing = !(placedKey && *placedKey == PlacedKey { key, offsetX, offsetY });
    const std::weak_ptr<Generation> state = generation;
    const QPointer<DesignQAModel> self(this);
    GlobalQueue::pool().start([state, g, self, cached, needsPlacing, key, shot = shotImage,
                                  design = designImage, dx = offsetX, dy = offsetY,
                                  threshold = thresholdPercent / 100, scale = shotScale] {
        const auto stale = [state, g] { return isStale(state, g); };
        if (stale())
            return;
        const std::shared_ptr<const QAEngine::Prepared> prepared
            = cached ? cached : std::make_shared<const QAEngine::Prepared>(QAEngine::prepare(shot, design));
        if (stale())
            return;
        QImage placedImage;
        if (needsPlacing)
            placedImage = DesignQAModelLocal::placedDesign(shot, design, dx, dy);
        if (stale())
            return;
        std::optional<QAEngine::Result> result
            = QAEngine::compare(shot, design, prepared.get(), dx, dy, stale, threshold, scale);
        // Without a result nothing is published, and pending is left as it was.
        if (!result)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, state, g, prepared, key, placedImage, needsPlacing, dx, dy, result = std::move(*result)] {
                if (!self || isStale(state, g))
                    return;
                if (!self->preparedCache || self->preparedCache->designKey != key)
                    self->preparedCache = PreparedCache { key, prepared };
                // If the canvas could not be made, the old key stays too, so the next comparison
                // tries to place the design again.
                if (needsPlacing && !placedImage.isNull()) {
                    self->placed = placedImage;
                    self->placedKey = PlacedKey { key, dx, dy };
                }
                self->difference = result.diffImage;
                self->found = result.regions;
                // The regions have just been replaced, so an id chosen among the old ones no
                // longer applies.
                self->selectedRegion.reset();
                self->pending = false;
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

// Counts in points, while the offset is in the shot's pixels: at scale 2, x = -3 moves the design
// 6 pixels to the left.
void DesignQAModel::nudge(int x, int y)
{
    const int step = static_cast<int>(shotScale);
    offsetX += x * step;
    offsetY += y * step;
    scheduleCompare(true);
}

// Stored and announced at once, but compared after the delay, so dragging a slider does not start
// a comparison for each step.
void DesignQAModel::setThreshold(double percent)
{
    thresholdPercent = percent;
    store.setReal(thresholdKey, percent);
    emit changed();
    scheduleCompare(false);
}

// The grid is no input of the comparison, so nothing is recomputed; the same holds for the
// columns.
void DesignQAModel::setGridStep(double points)
{
    gridPoints = points;
    store.setReal(gridKey, points);
    emit changed();
}

void DesignQAModel::setColumns(double count)
{
    columnCount = count;
    store.setReal(columnsKey, count);
    emit changed();
}

// Not stored: like the opacity, swipe position and selection, the mode lasts only as long as the
// model.
void DesignQAModel::setMode(QAMode mode)
{
    shownMode = mode;
    emit changed();
}

void DesignQAModel::setOpacity(double percent)
{
    designOpacity = percent;
    emit changed();
}

void DesignQAModel::setSwipe(double fraction)
{
    // Keeps the position within the image: 1.3 becomes 1 and -0.2 becomes 0.
    swipePosition = std::clamp(fraction, 0.0, 1.0);
    emit changed();
}

// None clears the selection. The id is not checked against the regions, and the next published
// comparison resets it.
void DesignQAModel::setSelected(std::optional<int> id)
{
    selectedRegion = id;
    emit changed();
}
