#pragma once

#include "KivKit/Shot/ShotContext.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// One capture: created once and handed along by reference (ShotPtr), so that a file or a name set
// later is seen by every holder. Used on the main thread.
class Shot {
public:
    // `date` defaults to now, `id` to a fresh identity.
    explicit Shot(QImage image, double scale = 1.0, QDateTime date = QDateTime::currentDateTime(),
        ShotContext context = {}, std::optional<QRectF> sourceRect = std::nullopt,
        std::optional<QString> fileURL = std::nullopt, bool hasAlpha = false, QUuid id = QUuid::createUuid());

    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    const QUuid id;
    // The captured pixels.
    QImage image;
    // Pixels per point of the capture.
    double scale = 1.0;
    QDateTime date;
    ShotContext context;
    // The captured rectangle on screen, in points, when known.
    std::optional<QRectF> sourceRect;
    // The local file the shot was saved to; absent until it is saved.
    std::optional<QString> fileURL;
    // The image carries transparency that saving must keep (never written as JPEG).
    bool hasAlpha = false;
    // Base file name to save under instead of the name template.
    std::optional<QString> preferredName;
    // The pixels whose text the history indexes when they differ from `image`: a marked-up shot's
    // capture under its arrows, boxes and labels (which would hide or garble the words beneath),
    // with its redactions still applied. Null: `image` itself.
    QImage indexImage;

    QSize pixelSize() const;
    // The pixel size divided by the scale.
    QSizeF pointSize() const;
    // A copy of the image for views: its device pixel ratio is the scale, so it lays out at pointSize().
    QImage viewImage() const;
};

using ShotPtr = std::shared_ptr<Shot>;
