#pragma once

#include "KivKit/UI/SVGIcon.h"

// The icons of the extra-tools menu, each a symbol name followed by its stroked drawing on a
// 24-unit grid (line width 1.8), at the size asked (the menu asks 18).
namespace PlusIcons {

SVGIcon sensitive(double size = 18);
SVGIcon steps(double size = 18);
SVGIcon bug(double size = 18);
SVGIcon frames(double size = 18);
SVGIcon designQA(double size = 18);
SVGIcon beautify(double size = 18);
SVGIcon watermark(double size = 18);
SVGIcon gif(double size = 18);

} // namespace PlusIcons
