/*
 * Renders the store's active preset as an overlay for the canvas and renders again only when the
 * key built from its inputs changes. The logo is asked for without waiting, and its state is part
 * of the key, so a repaint after the decode picks it up.
 */
#include "KivPlus/Watermark/WatermarkPreview.h"

#include "KivEditor/EditorDocument.h"
#include "KivPlus/Watermark/WatermarkLogos.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "KivPlus/Watermark/WatermarkStore.h"

#include <QJsonDocument>

namespace WatermarkPreview {

namespace {

struct Entry {
    QByteArray key;
    std::optional<QImage> image;
};

Entry& cache()
{
    static Entry entry;
    return entry;
}

} // namespace

QByteArray key(const QImage& base, double scale, const WatermarkPreset& preset)
{
    // Seventeen significant digits tell any two doubles apart, so different scales do not share a
    // key.
    return QByteArray::number(base.cacheKey()) + '|' + QByteArray::number(scale, 'g', 17) + '|'
        + QJsonDocument(preset.toJson()).toJson(QJsonDocument::Compact);
}

std::optional<QImage> forDocument(const EditorDocument& document)
{
    WatermarkStore& store = WatermarkStore::shared();
    if (!store.enabled())
        return std::nullopt;
    const std::optional<WatermarkPreset> preset = store.active();
    if (!preset)
        return std::nullopt;
    const double scale = document.shot()->scale;
    // The canvas paints with what is decoded by now; the logo's arrival paints it again.
    std::optional<QImage> logo;
    bool pending = false;
    if (preset->content != WatermarkPreset::Content::text && preset->logoPath) {
        // The outer optional says whether the answer is known, the inner one whether a logo came
        // of it.
        if (std::optional<std::optional<QImage>> known = WatermarkLogos::shared().ifReady(*preset->logoPath))
            logo = std::move(*known);
        else
            pending = true;
    }
    // "pending" and "none" must differ: the first draws no graphic, the second the mark in place
    // of a failed logo.
    const QByteArray wanted = key(document.base(), scale, *preset) + '|'
        + (pending     ? QByteArray("pending")
                : logo ? QByteArray::number(logo->cacheKey())
                       : QByteArray("none"));
    Entry& entry = cache();
    if (entry.key != wanted) {
        // An empty result is kept under its key too, so it is not tried again until an input
        // changes.
        entry.image = WatermarkRenderer::overlay(
            document.base(), WatermarkRenderer::contentOf(*preset, std::move(logo), pending), *preset, scale);
        entry.key = wanted;
    }
    return entry.image;
}

} // namespace WatermarkPreview
