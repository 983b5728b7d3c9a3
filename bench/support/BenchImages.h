#pragma once

#include <QImage>

namespace BenchImages {

// A photograph on screen: smooth shapes of colour with fine grain, which PNG can barely squeeze.
// The same picture for the same size and seed, so runs compare.
QImage photoLike(int width, int height, quint32 seed = 4321);

// A screen of flat colours and text-like bars, as most shots are, in the given format.
QImage uiLike(int width, int height, QImage::Format format = QImage::Format_RGB32);

} // namespace BenchImages
