/*
 * Connects the card's buttons and drag to the item and to the application's services in Kiv.
 * Saving pauses the count, and its result comes back through saveFinished, which either closes the
 * card or lets it count again. For a drag, prepareDrag encodes on a background queue and leaves
 * the bytes in prepared; makeDragItem takes them or encodes on the spot, then writes the file to
 * hand over. The item's state is touched only on the main queue.
 */
#include "KivFloat/ThumbnailCard/ThumbnailDragFile.h"
#include "KivFloat/ThumbnailCard/ThumbnailItem.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "Platform/MainQueue.h"

#include <QFileInfo>

ThumbnailActions ThumbnailItem::actions()
{
    // Actions can be called after the item is gone, as when a save ends late, so each one checks
    // this guarded pointer first.
    QPointer<ThumbnailItem> self(this);
    ThumbnailActions a;
    a.annotate = [self] {
        if (!self)
            return;
        const auto open = Kiv::shared().openEditor;
        if (open)
            open(self->shot);
        self->close();
    };
    a.copy = [self] {
        if (!self)
            return;
        const auto copy = Kiv::shared().copy;
        if (copy)
            copy(self->shot);
        self->flash(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")), 0.4);
    };
    a.save = [self] {
        if (!self)
            return;
        // Stops the count for the length of the save, so the card is still there to show the
        // result.
        self->paused = true;
        self->stopTimer();
        const auto save = Kiv::shared().saveAsync;
        if (!save) {
            self->saveFinished(std::nullopt);
            return;
        }
        save(self->shot, [self](std::optional<QString> file) {
            if (self)
                self->saveFinished(file);
        });
    };
    a.pin = [self] {
        if (!self)
            return;
        const auto pin = Kiv::shared().pin;
        if (pin)
            pin(self->shot->image, self->shot->scale);
        self->close();
    };
    a.close = [self] {
        if (self)
            self->close();
    };
    a.dragItem = [self]() -> std::optional<ThumbnailDragItem> {
        if (!self)
            return std::nullopt;
        return self->makeDragItem();
    };
    a.dragStarted = [self] {
        if (self)
            self->holdForDrag(true);
    };
    a.dragEnded = [self](bool accepted) {
        if (!self)
            return;
        // A refused drop lets the count go on from where it was held; an accepted one closes the
        // card, which stops the timer started here.
        self->holdForDrag(false);
        if (accepted)
            self->close();
    };
    return a;
}

void ThumbnailItem::saveFinished(const std::optional<QString>& file)
{
    if (!file) {
        // startTimer does nothing while paused is set, so it is cleared before the count restarts.
        paused = false;
        cardModel.setMood(KivMood::error);
        cardModel.setStatus(Lang::pick(QStringLiteral("Could not save"), QStringLiteral("Không lưu được")));
        count.restart();
        startTimer();
        return;
    }
    // Set before refreshInfo, which reads the file's type and size from it; later drags then offer
    // this file too.
    shot->fileURL = *file;
    refreshInfo();
    flash(Lang::pick(QStringLiteral("Saved"), QStringLiteral("Đã lưu")) + QStringLiteral(" · ")
            + QFileInfo(*file).fileName(),
        0.4);
    const auto didSave = Kiv::shared().didSave;
    if (didSave)
        didSave(shot, true, [](const QString&) {});
}

void ThumbnailItem::prepareDrag()
{
    if (preparing || prepared || cardModel.encoded || (shot->fileURL && QFileInfo(*shot->fileURL).isFile()))
        return;
    preparing = true;
    const EncodedImage::Recipe recipe = EncodedImage::recipe(shot->image, shot->hasAlpha, shot->scale);
    QPointer<ThumbnailItem> self(this);
    // The worker gets its own copy of the image and the recipe, and only passes self along to the
    // main queue.
    GlobalQueue::async([self, image = shot->image, recipe] {
        std::optional<EncodedImage> encoded = EncodedImage::make(image, recipe);
        MainQueue::async([self, recipe, encoded = std::move(encoded)] {
            if (!self)
                return;
            self->preparing = false;
            // If a drag has already encoded the shot by itself, the late result is dropped.
            if (encoded && !self->cardModel.encoded)
                self->prepared.emplace(recipe, *encoded);
        });
    });
}

std::optional<ThumbnailDragItem> ThumbnailItem::makeDragItem()
{
    if (shot->fileURL && QFileInfo(*shot->fileURL).isFile())
        return ThumbnailDragItem { *shot->fileURL, std::nullopt, std::nullopt };
    if (!cardModel.encoded) {
        const EncodedImage::Recipe recipe = EncodedImage::recipe(shot->image, shot->hasAlpha, shot->scale);
        // A setting changed since prepareDrag ran gives a different recipe, and the shot is then
        // encoded again here, while the drag waits.
        if (prepared && prepared->first == recipe)
            cardModel.encoded = std::move(prepared->second);
        else
            cardModel.encoded = EncodedImage::make(shot->image, recipe);
        prepared.reset();
        if (!cardModel.encoded)
            return std::nullopt;
    }
    // Written for each drag of an unsaved shot, even with the bytes cached, because the name comes
    // from the template as it stands now.
    const std::optional<QString> file = ThumbnailDragFile::write(*shot, *cardModel.encoded);
    if (!file)
        return std::nullopt;
    const QString type = cardModel.encoded->ext == QLatin1String("png") ? QStringLiteral("image/png")
                                                                        : QStringLiteral("image/jpeg");
    return ThumbnailDragItem { *file, cardModel.encoded->data, type };
}
