/*
 * Holds the picture, annotations and image table being edited, together with undo and redo stacks
 * of whole states. An edit is applied first and committed afterwards: commit compares the current
 * state with the one before and records the latter. Live changes install states without recording,
 * so a gesture ends in a commit or in cancelLive. States share their image data, which keeps
 * snapshots cheap, and trim limits the history by count and by the memory of distinct images.
 */
#include "KivEditor/EditorDocument.h"

#include "KivEditor/AnnotationRenderer.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "Platform/NotificationCenter.h"

#include <QVariant>

namespace EditorDocumentLocal {

constexpr double coalesceWindow = 0.8;
constexpr qsizetype maxStates = 200;
constexpr qsizetype keptForMemory = 5;

// Compares identity, not pixels: copies sharing data are equal, while two separately made images
// with the same pixels are not. This keeps the comparison cheap for large pictures.
bool sameImage(const QImage& a, const QImage& b)
{
    return a.cacheKey() == b.cacheKey();
}

bool sameAnnotations(const QList<Annotation>& a, const QList<Annotation>& b)
{
    if (a.size() != b.size())
        return false;
    // Lists that still share their storage are equal without looking at the elements.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// Compares ids alone, so a new image needs a new id to count as a change here.
bool sameKeys(const QHash<QUuid, QImage>& a, const QHash<QUuid, QImage>& b)
{
    if (a.size() != b.size())
        return false;
    if (a.isSharedWith(b))
        return true;
    for (auto it = a.keyBegin(); it != a.keyEnd(); ++it) {
        if (!b.contains(*it))
            return false;
    }
    return true;
}

} // namespace EditorDocumentLocal

using namespace EditorDocumentLocal;

EditorDocument::Redecorate EditorDocument::redecorate;
std::function<QImage(const EditorDocument::FlattenRequest&)> EditorDocument::flattener
    = [](const FlattenRequest& request) {
          RenderOptions options;
          options.pointScale = request.pointScale;
          options.unitPx = request.unitPx;
          options.images = request.images;
          return AnnotationRenderer::renderImage(request.base, request.annotations, options);
      };

// The cheap identity checks come first, and the element by element comparison of annotations runs
// last.
bool EditorDocument::State::isSame(const State& a, const State& b)
{
    if (!sameImage(a.base, b.base) || !sameKeys(a.images, b.images))
        return false;
    if (a.decoration.has_value() != b.decoration.has_value())
        return false;
    if (a.decoration && !sameImage(a.decoration->decorated, b.decoration->decorated))
        return false;
    return sameAnnotations(a.annotations, b.annotations);
}

EditorDocumentPtr EditorDocument::create(
    ShotPtr shot, QList<Annotation> annotations, QHash<QUuid, QImage> images, KitClock& clock)
{
    return std::make_shared<EditorDocument>(
        std::move(shot), std::move(annotations), std::move(images), clock);
}

EditorDocument::EditorDocument(
    ShotPtr shot, QList<Annotation> annotations, QHash<QUuid, QImage> images, KitClock& clock)
    : shotRef(std::move(shot))
    , annotationList(std::move(annotations))
    , imageTable(std::move(images))
    , clock(clock)
{ }

// The stored decoration counts only while the shot still shows its decorated picture. Once the
// base is replaced by another image the answer is none, and undoing back to that picture makes it
// valid again.
std::optional<EditorDocument::Decoration> EditorDocument::decoration() const
{
    if (decorationValue && sameImage(decorationValue->decorated, shotRef->image))
        return decorationValue;
    return std::nullopt;
}

QSizeF EditorDocument::pixelSize() const
{
    return QSizeF(shotRef->image.width(), shotRef->image.height());
}

void EditorDocument::markClean()
{
    dirty = false;
    if (onChange)
        onChange();
}

EditorDocument::State EditorDocument::currentState() const
{
    return State { shotRef->image, annotationList, imageTable, decorationValue };
}

// Replaces the content without touching the dirty flag, the history or the callbacks, which are
// left to the callers. The base version moves only when the picture is a different one; the
// general version moves on each install.
void EditorDocument::install(const State& state)
{
    if (!sameImage(state.base, shotRef->image)) {
        shotRef->image = state.base;
        ++baseVersionCount;
    }
    annotationList = state.annotations;
    imageTable = state.images;
    decorationValue = state.decoration;
    ++versionCount;
}

std::optional<DocumentBounds::Limit> EditorDocument::boundPassedBy(const State& state) const
{
    return DocumentBounds::grownOver(DocumentBounds::Measure::of(shotRef->image, annotationList, imageTable),
        DocumentBounds::Measure::of(state.base, state.annotations, state.images));
}

std::optional<DocumentBounds::Limit> EditorDocument::boundPassedBy(const QList<Annotation>& annotations) const
{
    return DocumentBounds::grownOver(
        DocumentBounds::Measure::of(annotationList), DocumentBounds::Measure::of(annotations));
}

void EditorDocument::reportBound(DocumentBounds::Limit limit)
{
    const auto toast = Kiv::shared().toast;
    if (toast)
        toast(Lang::pick(QStringLiteral("The document is full"), QStringLiteral("Tài liệu đã đầy")),
            DocumentBounds::heldAtMost(limit), KivMood::error);
}

// A refused state leaves the document as it was and returns nothing, so a caller has to compare
// states to notice, as edit does.
void EditorDocument::apply(const State& state)
{
    if (const auto limit = boundPassedBy(state)) {
        reportBound(*limit);
        return;
    }
    applyUnchecked(state);
}

// undo and redo come here directly, so going back to a recorded state is not held up by the
// bounds.
void EditorDocument::applyUnchecked(const State& state)
{
    install(state);
    dirty = true;
    if (onChange)
        onChange();
    NotificationCenter::defaultCenter().post(didChangeNotification, QVariant::fromValue<QObject*>(this));
}

// Expects the change to be in place already; before is what undo will return to. Commits with the
// same key merge while each follows the last by less than 0.8: at 10.0, 10.5 and 11.0 they form
// one step that undoes to the state before the first, and one at 12.0 starts another.
void EditorDocument::commit(const State& before, const std::optional<QString>& coalesceKey)
{
    if (State::isSame(currentState(), before))
        return;
    const double now = clock.now();
    if (coalesceKey) {
        const bool merges = lastCoalesce && lastCoalesce->first == *coalesceKey
            && now - lastCoalesce->second < coalesceWindow;
        // Renewed on merging commits too, so the window runs from the latest commit and not from
        // the first.
        lastCoalesce = std::pair { *coalesceKey, now };
        // The redo stack needs no clearing here: the commit that opened the run emptied it, and
        // undo and redo both reset the run.
        if (merges)
            return;
    } else {
        lastCoalesce.reset();
    }
    undoStates.append(before);
    redoStates.clear();
    trim(undoStates);
    if (onChange)
        onChange();
    NotificationCenter::defaultCenter().post(didChangeNotification, QVariant::fromValue<QObject*>(this));
}

void EditorDocument::applyLive(const State& state)
{
    if (const auto limit = boundPassedBy(state)) {
        reportBound(*limit);
        return;
    }
    install(state);
    if (onLiveChange)
        onLiveChange();
}

// Puts back the state from before a gesture. The old dirty flag comes from the caller because
// setAnnotationsLive sets it along the way.
void EditorDocument::cancelLive(const State& before, bool wasDirty)
{
    install(before);
    dirty = wasDirty;
    if (onLiveChange)
        onLiveChange();
}

void EditorDocument::setAnnotationsLive(const QList<Annotation>& annotations)
{
    if (const auto limit = boundPassedBy(annotations)) {
        reportBound(*limit);
        return;
    }
    annotationList = annotations;
    // This path bypasses install, so it moves the version itself.
    ++versionCount;
    dirty = true;
    if (onLiveChange)
        onLiveChange();
}

bool EditorDocument::edit(
    const std::function<void(State&)>& change, const std::optional<QString>& coalesceKey)
{
    const State before = currentState();
    State after = before;
    change(after);
    if (State::isSame(before, after))
        return false;
    // Has to precede commit, which drops a change it cannot see in the current state.
    apply(after);
    if (State::isSame(before, currentState()))
        return false; // over a bound
    commit(before, coalesceKey);
    return true;
}

void EditorDocument::undo()
{
    if (undoStates.isEmpty())
        return;
    const State target = undoStates.takeLast();
    // The current state is saved before the target overwrites it.
    redoStates.append(currentState());
    trim(redoStates);
    lastCoalesce.reset();
    applyUnchecked(target);
}

void EditorDocument::redo()
{
    if (redoStates.isEmpty())
        return;
    const State target = redoStates.takeLast();
    // Pushed directly, because commit would clear the remaining redo steps.
    undoStates.append(currentState());
    trim(undoStates);
    lastCoalesce.reset();
    applyUnchecked(target);
}

// The oldest states sit at the front and go first: 203 states lose 3 to the count limit. After
// that, states go while image memory is over the limit, but 5 are kept however large they are.
void EditorDocument::trim(QList<State>& stack)
{
    if (stack.size() > maxStates)
        stack.remove(0, stack.size() - maxStates);
    // Short stacks skip the memory count, which walks both stacks.
    if (stack.size() <= keptForMemory)
        return;
    while (stack.size() > keptForMemory && imageMemory() > historyByteLimit)
        stack.removeFirst();
}

// Counts each distinct image once, by its cache key, across the current state and both stacks. Ten
// states sharing one image of 4,000,000 bytes add 4,000,000, not ten times that. Dropping a state
// can therefore free nothing, which is why trim measures again after each removal.
qint64 EditorDocument::imageMemory() const
{
    QSet<qint64> seen;
    seen.reserve(64);
    qint64 total = 0;
    const auto count = [&](const QImage& image) {
        if (image.isNull())
            return;
        const qint64 key = image.cacheKey();
        if (seen.contains(key))
            return;
        seen.insert(key);
        total += image.sizeInBytes();
    };
    const auto countState = [&](const QImage& base, const std::optional<Decoration>& decoration,
                                const QHash<QUuid, QImage>& images) {
        count(base);
        if (decoration) {
            count(decoration->original);
            count(decoration->decorated);
        }
        for (const QImage& image : images)
            count(image);
    };
    countState(shotRef->image, decorationValue, imageTable);
    for (const State& state : undoStates)
        countState(state.base, state.decoration, state.images);
    for (const State& state : redoStates)
        countState(state.base, state.decoration, state.images);
    return total;
}
