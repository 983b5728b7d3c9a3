/*
 * Keeps one beautify model per editor and ties its on/off state and settings to the decoration of
 * the editor's document. Changing either one renders on a background queue and puts the result
 * into the document on the main queue. Changes made to the document elsewhere come back through
 * sync, which adopts the state without rendering. A generation counter, raised by each new render,
 * removal or adopted state, makes late results drop out.
 */
#include "KivPlus/Beautify/InlineBeautify.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivPlus/Beautify/BeautifyPictures.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

namespace InlineBeautifyLocal {

// Where the model of an editor is found: a child of the editor's controller.
constexpr const char* modelName = "KivPlus.inlineBeautify";

} // namespace InlineBeautifyLocal

InlineBeautify& InlineBeautify::modelFor(EditorWindowController& editor)
{
    if (auto* model = editor.findChild<InlineBeautify*>(
            QLatin1String(InlineBeautifyLocal::modelName), Qt::FindDirectChildrenOnly))
        return *model;
    // The editor owns the model as its QObject parent, and the constructor sets the object name
    // that the lookup above relies on.
    return *new InlineBeautify(editor);
}

InlineBeautify::InlineBeautify(EditorWindowController& editor)
    : QObject(&editor)
    , editorRef(&editor)
    , current(BeautifySettings::load())
{
    setObjectName(QLatin1String(InlineBeautifyLocal::modelName));
    // The watermark preview follows every edit of the presets.
    connect(&WatermarkStore::shared(), &WatermarkStore::changed, this, [self = QPointer(this)] {
        MainQueue::async([self] {
            if (self && self->editorRef)
                self->editorRef->redrawCanvas();
        });
    });
    // Kept only to compare identities in the observer; it is not dereferenced there.
    const QObject* document = editor.editorDocument().get();
    NotificationCenter::defaultCenter().observe(
        EditorDocument::didChangeNotification, this, [this, document](const QVariant& object) {
            if (object.value<QObject*>() == document)
                sync();
        });
    // A document that carries a decoration already is rendered again with these settings.
    setOn(documentDecorated());
}

EditorWindowController* InlineBeautify::editor() const
{
    return editorRef.data();
}

void InlineBeautify::open(EditorWindowController& editor, Tab tab)
{
    InlineBeautify& model = modelFor(editor);
    model.setTab(tab);
    // Must come before the isOn check, so that a document already decorated is not switched on and
    // rendered again.
    model.sync();
    if (tab == Tab::background && !model.isOn())
        model.setOn(true);
    editor.setBeautifyOpen(true);
}

void InlineBeautify::setTab(Tab tab)
{
    if (currentTab == tab)
        return;
    currentTab = tab;
    emit changed();
}

void InlineBeautify::setSettings(const BeautifySettings& settings)
{
    if (current == settings)
        return;
    current = settings;
    current.save();
    emit changed();
    if (on)
        applyNow();
}

void InlineBeautify::setOn(bool value)
{
    if (on == value)
        return;
    on = value;
    emit changed();
    // Set while sync adopts the document's state, which must not be rendered or removed a second
    // time.
    if (quiet)
        return;
    if (on)
        applyNow();
    else
        remove();
}

bool InlineBeautify::documentDecorated() const
{
    return editorRef && editorRef->editorDocument()->decoration().has_value();
}

void InlineBeautify::sync()
{
    const bool decorated = documentDecorated();
    if (decorated == on)
        return;
    // Drops a render still under way, which would otherwise decorate a document that has just lost
    // its decoration, or replace the one it has just gained.
    ++generationCount;
    quiet = true;
    setOn(decorated);
    quiet = false;
}

void InlineBeautify::applyNow()
{
    if (!editorRef)
        return;
    const EditorDocumentPtr document = editorRef->editorDocument();
    const QByteArray info = current.toJson();
    if (info.isEmpty())
        return;
    // Effects never stack: a live decoration renders again from the image under it.
    const std::optional<EditorDocument::Decoration> live = document->decoration();
    const QImage start = live ? live->original : document->base();
    // The worker gets copies of all it needs and does not touch the document. When a slider starts
    // render 6 while 5 is running, 5 no longer matches the counter and is discarded.
    const int generation = ++generationCount;
    const bool hasAlpha = document->shot()->hasAlpha;
    const double scale = document->shot()->scale;
    const BeautifySettings settings = current;
    QPointer<InlineBeautify> self(this);
    GlobalQueue::async([self, start, hasAlpha, settings, scale, generation, info] {
        std::optional<BeautifyRenderer::Result> result
            = BeautifyRenderer::render(start, hasAlpha, settings, scale);
        if (!result)
            return;
        MainQueue::async([self, start, result = std::move(*result), generation, info] {
            if (!self || self->generationCount != generation || !self->on || !self->editorRef)
                return;
            EditorWindowController& editor = *self->editorRef;
            const EditorDocumentPtr document = editor.editorDocument();
            const std::optional<EditorDocument::Decoration> live = document->decoration();
            const QImage& now = live ? live->original : document->base();
            // Copies of a QImage share a cache key until one is modified, so a different key means
            // the picture under the decoration was changed or replaced during the render.
            if (now.cacheKey() != start.cacheKey())
                return;
            const QPointF previous = live ? live->offset : QPointF();
            // Measured from the offset in place now, not from the bare shot: going from 128 to 64
            // passes -64, and a first decoration passes its full offset.
            const QPointF shift = result.offset - previous;
            document->setDecoration(result.image, QStringLiteral("beautify"),
                EditorDocument::Decoration { start, result.image, result.offset, info }, shift.x(),
                shift.y());
            editor.refitCanvas();
        });
    });
}

void InlineBeautify::remove()
{
    // Raised before the early returns, so a pending render is dropped even when there is no
    // decoration to take away yet.
    ++generationCount;
    if (!editorRef)
        return;
    const EditorDocumentPtr document = editorRef->editorDocument();
    const std::optional<EditorDocument::Decoration> live = document->decoration();
    if (!live)
        return;
    // The live offset is the sum of the shifts passed so far, so its negative takes the content
    // back to the bare shot's coordinates.
    document->setDecoration(live->original, std::nullopt, std::nullopt, -live->offset.x(), -live->offset.y());
    editorRef->refitCanvas();
}

bool InlineBeautify::usePicture(const QString& file)
{
    const std::optional<QString> copy = BeautifyPictures::importPicture(file);
    if (!copy)
        return false;
    BeautifySettings next = current;
    next.imagePath = *copy;
    // The path goes in before the background switches to it. While beautify is on, both calls may
    // start a render, and the second outdates the first; if the background was a picture already,
    // the second call changes nothing and returns early.
    setSettings(next);
    next.background = BeautifySettings::Background::image;
    setSettings(next);
    return true;
}
