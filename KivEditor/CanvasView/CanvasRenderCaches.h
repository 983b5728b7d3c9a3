#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/EffectCache.h"
#include "KivEditor/RenderOptions.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The flattened images the canvas keeps between frames, each with the key it was made for: the
// base with pasted images (the effects' source), that source with the effects applied (the
// magnifier's source), and the scene of the settled annotations, plus the effect tile cache of
// the current source. Entries are replaced when their key changes, never cleared.
class CanvasRenderCaches {
public:
    // What one frame draws from, besides the annotations.
    struct Frame {
        QImage base;
        int baseVersion = 0;
        bool showOverlays = true;
        bool unitPx = false;
        std::optional<QUuid> editingID;
        RenderOptions options;
    };

    // The base with the pasted images flattened in, or the base itself.
    QImage compositeImage(const Frame& frame, const QList<Annotation>& annotations);
    // The source with the effect annotations applied, or the source itself.
    QImage postEffectsImage(const Frame& frame, const QList<Annotation>& all, const QImage& source,
        const QSet<QUuid>& liveEffectIDs);
    // The base with the first `prefixCount` annotations drawn (and the spotlight over `all` when
    // `bakedSpotlights`); none for a shot above 40,000,000 pixels or when no bitmap can be made.
    std::optional<QImage> sceneImage(const Frame& frame, const QList<Annotation>& all, int prefixCount,
        bool bakedSpotlights, const QImage& magnifierSource, const QImage& source,
        const QSet<QUuid>& liveEffectIDs);
    // The tile cache for `source`, made afresh when the source is another image object.
    EffectCache& effectCacheFor(const QImage& source);

    static constexpr qint64 maxScenePixels = 40000000;

    // A whole scene that takes long to draw (a document of many points, annotations or characters)
    // is drawn on a worker: until it is ready sceneImage gives the last scene of the same image, or
    // none, scenePending() is true, and `onSceneReady` is called on the main thread when it is.
    bool scenePending() const { return pendingScene; }
    std::function<void()> onSceneReady;
    // Whether drawing these annotations all at once takes long enough to hold the interface.
    static bool drawsLong(const QList<Annotation>& annotations);

    CanvasRenderCaches();
    ~CanvasRenderCaches();
    CanvasRenderCaches(const CanvasRenderCaches&) = delete;
    CanvasRenderCaches& operator=(const CanvasRenderCaches&) = delete;

    // The split of the frame's annotations into a settled prefix and a live tail.
    struct ScenePlan {
        int prefixCount = 0;
        // No effect, spotlight or pasted image in the tail.
        bool plainTail = false;
        bool bakedSpotlights = false;
    };
    // `annotations` are the document's, `hasDraft` whether a draft follows them, `draftKind` its kind.
    static ScenePlan plan(const QList<Annotation>& annotations, const std::optional<Annotation>& draft,
        const QSet<QUuid>& liveIDs);

    // The part of the image (cut to `image`) whose pixels differ between the scenes of `before`
    // and `after`; none when that is most of the image or a spotlight changed.
    static std::optional<QRect> changedArea(const QList<Annotation>& before, const QList<Annotation>& after,
        const RenderOptions& options, const QRect& image);

private:
    struct PostEffectsKey {
        int baseVersion = 0;
        bool showOverlays = true;
        QList<Annotation> effects;
        bool operator==(const PostEffectsKey&) const = default;
    };
    struct SceneKey {
        int baseVersion = 0;
        bool unitPx = false;
        bool showOverlays = true;
        std::optional<QUuid> editingID;
        bool bakedSpotlights = false;
        QList<Annotation> annotations;
        bool operator==(const SceneKey&) const = default;
        bool sameSettings(const SceneKey& other) const
        {
            return baseVersion == other.baseVersion && unitPx == other.unitPx
                && showOverlays == other.showOverlays && editingID == other.editingID
                && bakedSpotlights == other.bakedSpotlights;
        }
    };
    // A flipped-free (Qt is y-down) premultiplied sRGB bitmap of `size` with `start` drawn in it.
    static QImage cacheBitmap(const QImage& start);
    // What a whole scene is drawn from, on any thread.
    struct SceneJob {
        QImage base;
        QList<Annotation> prefix;
        QList<Annotation> all;
        bool bakedSpotlights = false;
        RenderOptions frameOptions;
        RenderOptions options;
        QImage magnifierSource;
        QImage source;
    };
    static void drawScene(QImage& bitmap, const SceneJob& job, EffectCache& effects,
        const QSet<QUuid>& liveEffectIDs, const std::optional<QRect>& area);
    void drawSceneOnWorker(SceneKey key, SceneJob job);

    std::optional<std::pair<QString, QImage>> composite;
    std::optional<std::pair<PostEffectsKey, QImage>> postEffectsCache;
    std::optional<std::pair<SceneKey, QImage>> sceneCache;
    std::unique_ptr<EffectCache> effectCache;
    bool pendingScene = false;
    // Cleared when the caches go, so that a worker's late scene finds no one to give it to.
    std::shared_ptr<CanvasRenderCaches*> self;
};
