#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The size choices of Save As, in pop-up order (the order is also the stored index under
// "editor.exportSize").
enum class ExportSizePreset { original, web, chat, email };

namespace ExportSizePresets {

inline const QString storedKey = QStringLiteral("editor.exportSize");

// The longest side allowed; 0 for no limit.
int limit(ExportSizePreset preset);
// The preset of a stored or chosen index; anything outside 0…3 is original.
ExportSizePreset fromIndex(long long index);
// The size an image of `size` is scaled to: sides × limit ÷ longest side, halves away from zero,
// at least 1, when the longest side is over the limit; else the size itself.
QSize scaledSize(ExportSizePreset preset, QSize size);
// "Web · 1600 × 1000 px".
QString label(ExportSizePreset preset, QSize size);
// The image scaled down to the preset (high-quality); the image itself when nothing changes.
QImage resize(ExportSizePreset preset, const QImage& image);
// The resolution that keeps the printed size of the unscaled shot.
double dpi(int scaledWidth, int renderedWidth, double scale);

} // namespace ExportSizePresets
