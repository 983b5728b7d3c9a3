#pragma once

#include "KivEditor/ExportPurpose.h"
#include "KivKit/Shot/Shot.h"
#include "KivKit/UI/SVGIcon.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class EditorDocument;
class EditorWindowController;
class QWidget;

// One extra item of the family menu and of the tool row's family popover.
struct EditorHookItem {
    QString id;
    // Asked each time a menu or popover is built, so they follow the interface language.
    std::function<QString()> title;
    std::function<QString()> subtitle;
    SVGIcon icon;
    std::function<void(EditorWindowController&)> action;
};

// Replaceable closures through which the extra tools and the shell extend the editor. Filled at
// launch on the main thread and read at the moment of use; an empty one means the feature is
// absent. The editor never fills one itself.
struct EditorHooks {
    static EditorHooks& shared();

    QList<EditorHookItem> kivMenu;
    std::function<void(EditorWindowController&)> beautify;
    // The side panel's content while the model's beautifyOpen is on; the caller owns the widget.
    std::function<QWidget*(EditorWindowController&)> beautifyPanel;
    // An image laid over the whole base image on the canvas while overlays are shown (the
    // watermark preview); none adds nothing. Called on every canvas draw.
    std::function<std::optional<QImage>(const EditorDocument&)> canvasOverlay;
    std::function<void(EditorWindowController&)> gifBeforeAfter;
    // The last step of every export render; called on the export queue and on the main thread.
    // The shot is a new one of the un-annotated base image, never the editor's own.
    using ExportFilter = std::function<QImage(const QImage&, ExportPurpose, const ShotPtr&)>;
    ExportFilter exportFilter;
    // The check before an upload or share link: answers the decision once, at once or later.
    std::function<void(EditorWindowController&, const QImage&, std::function<void(bool)>)> beforeUpload;
    std::function<ShotPtr(const ShotPtr&)> previousShot;
    // Opens the shot before the given one from the history itself; false when there is none.
    std::function<bool(const ShotPtr&)> openPreviousFromHistory;
};
