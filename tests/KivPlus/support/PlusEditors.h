#pragma once

#include "KivEditor/EditorDocument.h"

#include <QColor>

class EditorWindowController;

// Real editor windows for the extra tools' tests.
namespace PlusEditors {

// An editor over a new shot of one opaque colour, shown (on the offscreen platform).
EditorWindowController* open(int width, int height, double scale = 1, QColor color = QColor(40, 120, 200));
// Closes every editor without a question and forgets the editor's shared lists and hooks.
void closeAll();

// Waits for beautify's renders to land (or to be dropped) and the main-queue work after them.
void settle();

} // namespace PlusEditors
