#pragma once

#include "KivEditor/EditorHooks.h"

#include <QImage>
#include <QList>

#include <functional>

class EditorWindowController;
class PlusWindow;
class WatermarkStore;

// The extra tools' one entry point: install() fills the editor's extension hooks, the document's
// re-render hook and the hub's steps shortcut, once per process, after the hub is filled. Main thread.
namespace KivPlus {

void install();
// What install does, every time it is called: fills the hooks, replacing what is there except a
// check before upload that another module set.
void fillHooks();

// The extra-tools menu: the tools' items in their order (those whose tool is part of the build),
// then the shot templates.
QList<EditorHookItem> extraMenuItems();

// Bakes the active watermark into an export when the rule covers its purpose; any thread. Reads
// only what the store last published on the main thread.
EditorHooks::ExportFilter exportFilter(WatermarkStore& store);

// The check before an upload or share link: the sensitive review while "scan before upload" is on,
// else a go-ahead at once.
void checkBeforeUpload(
    EditorWindowController& editor, const QImage& image, std::function<void(bool)> proceed);

// The four tool windows: one per identifier, brought forward with new content when asked again.
enum class ToolWindow { bug, frames, designQA, gif };
PlusWindow* openToolWindow(ToolWindow tool, EditorWindowController& editor);

// The "kiv.watermark" item's subtitle.
QString watermarkSubtitle(WatermarkStore& store);

} // namespace KivPlus
