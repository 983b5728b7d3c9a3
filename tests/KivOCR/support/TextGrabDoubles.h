#pragma once

#include "KivOCR/TextGrab/TextGrabServices.h"

#include "ManualClock.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class OCRController;

// The text grab's services over a manual clock, recording what reaches the clipboard, the toasts
// and the paste route instead of touching the desktop.
struct TextGrabDoubles {
    struct Copy {
        QString text;
        bool hasPNG = false;
    };
    struct Toast {
        QString title;
        std::optional<QString> subtitle;
        std::optional<QString> action;
    };

    TextGrabDoubles();

    ManualClock clock;
    TextGrabServices services;
    QList<Copy> copies;
    QList<Toast> toasts;
    QList<QString> opened;
    bool allowPaste = true;
    bool targetActive = true;
    int reactivations = 0;
    int pastes = 0;

    QString lastCopy() const { return copies.isEmpty() ? QString() : copies.last().text; }

    // A controller over the real recogniser and these doubles, with the settings of a fresh
    // installation's text grab (text mode, joined lines, Vietnamese repair, both languages); its
    // recent texts are kept in `historyFile`.
    std::unique_ptr<OCRController> recognisingController(const QString& historyFile);
};
