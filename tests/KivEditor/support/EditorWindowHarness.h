#pragma once

#include "KivKit/Shot.h"

#include <QList>

// Helpers of the editor window's tests.
namespace EditorWindowHarness {

// Closes every open editor without a question, hands over the history renders of the closes and
// forgets the shared lists and hooks, so that the next test starts from nothing.
void closeAllEditors();

// What the next launch makes of the captures a quit left for the history: the shots it files, in
// filing order, once every package is filed and gone.
QList<ShotPtr> fileLeftCaptures();

} // namespace EditorWindowHarness
