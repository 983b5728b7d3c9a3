#pragma once

#include "KivEditor/Annotation.h"

#include <QPainterPath>
#include <QUuid>

#include <functional>

// The smoothed paths of pen and highlighter strokes, kept for the whole process (every window and
// every export) so a stroke is simplified and smoothed once per shape. Safe from any thread.
class StrokePathCache {
public:
    struct Key {
        QUuid id;
        AnnotationKind kind = AnnotationKind::pen;
        int count = 0;
        double firstX = 0;
        double firstY = 0;
        double lastX = 0;
        double lastY = 0;
        double param = 0;
        double pointScale = 0;
        double width = 0;
        StrokeKind stroke = StrokeKind::normal;
        double seed = 0;
        // Every point counts: a handle drag that moves only interior points is a new shape.
        quint64 pointsHash = 0;

        bool operator==(const Key& other) const;
    };

    static Key keyFor(const Annotation& annotation, double strokeWidth, double pointScale);

    // The cached path of `key`, or the one `build` makes (outside the lock), which is then kept.
    static QPainterPath path(const Key& key, const std::function<QPainterPath()>& build);

    static constexpr int maxCount = 256;
    static int count();
};

size_t qHash(const StrokePathCache::Key& key, size_t seed = 0) noexcept;
