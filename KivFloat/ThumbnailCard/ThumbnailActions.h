#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The file a card drag hands over: an existing saved file alone, or a temporary file together
// with its bytes and their MIME type.
struct ThumbnailDragItem {
    QString file;
    std::optional<QByteArray> data;
    std::optional<QString> mimeType;
};

// What the card's view calls. Each closure holds its card weakly and does nothing once the card
// is gone (dragItem then gives none).
struct ThumbnailActions {
    std::function<void()> annotate;
    std::function<void()> copy;
    std::function<void()> save;
    std::function<void()> pin;
    std::function<void()> close;
    std::function<std::optional<ThumbnailDragItem>()> dragItem;
    // The drag is under way (the pointer has left the card, and the card must stay until the drop).
    std::function<void()> dragStarted;
    // Whether the drop was accepted.
    std::function<void(bool)> dragEnded;
};
