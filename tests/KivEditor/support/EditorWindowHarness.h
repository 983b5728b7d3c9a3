#pragma once

#include "KivKit/Shot/Shot.h"

#include <QList>
#include <QString>

// Helpers of the editor window's tests.
class EditorWindowController;

namespace EditorWindowHarness {

// Closes every open editor without a question, hands over the history renders of the closes and
// forgets the shared lists and hooks, so that the next test starts from nothing.
void closeAllEditors();

// What the next launch makes of the captures a quit left for the history: the shots it files, in
// filing order, once every package is filed and gone.
QList<ShotPtr> fileLeftCaptures();

// Opens an image file as the user does (it is read on a worker) and waits until its editor shows
// or the open was refused; the editor, or none.
EditorWindowController* openImageFile(const QString& path);

} // namespace EditorWindowHarness
