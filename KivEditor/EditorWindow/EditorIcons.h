#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QIcon>
#include <QString>

// The editor's own icons for its window chrome, on a 24-unit grid with line width 1.8: each names
// the system symbol it stands for and then draws its own picture (Linux has no symbol images).
namespace EditorIcons {

SVGIcon resize(double size);
SVGIcon expandCanvas(double size);
SVGIcon copy(double size);
SVGIcon save(double size);
SVGIcon pin(double size);
SVGIcon shareLink(double size);
SVGIcon upload(double size);
SVGIcon rename(double size);
SVGIcon dragOut(double size);
SVGIcon more(double size);
SVGIcon undo(double size);
SVGIcon redo(double size);
SVGIcon mergeIntoImage(double size);
SVGIcon beautify(double size);
SVGIcon appendCapture(double size);
SVGIcon pasteOnTop(double size);
SVGIcon previousShot(double size);
SVGIcon rotate(double size);
SVGIcon beforeAfter(double size);
SVGIcon saveElsewhere(double size);
SVGIcon print(double size);

// A menu image for a symbol name: the kit's built-in drawing when it has one, else a drawing of
// our own for every symbol the editor's menus name; a null icon for any other name.
QIcon menuImage(const QString& symbol, double size);
// Whether menuImage draws something for the name.
bool hasMenuImage(const QString& symbol);

} // namespace EditorIcons
