#pragma once

#include <QImage>

// Where an 8-bit grey image holds pictures rather than text: text (and the interface around it)
// stands on a flat ground in flat ink, while the levels of photos change from pixel to pixel. Reading the
// text of a screen need not cost anything on its pictures.
namespace PictureCells {

// Side of the square cells the image is judged in, in pixels.
constexpr int cellSize = 32;

// Whether one cell's pixels look like a picture: no flat ground, as too few of them lie within one
// grey level of the commonest one. (A strong gradient under text looks so too; a soft one does not.)
bool isPicture(const QImage& grey, const QRect& cell);

// The image with its pictures painted over in the page's ground (its commonest level): every
// picture cell that lies among other picture cells (a lone one is more likely an icon or a dense
// word in text), and any cell with pictures all around. `painted` receives the share of the
// image's cells that were painted. The input is returned unchanged when it holds none.
QImage withoutPictures(const QImage& grey, double* painted = nullptr);

} // namespace PictureCells
