#pragma once

#include <QImage>

namespace BenchImages {

// A photograph on screen: smooth shapes of colour with fine grain, which PNG can barely squeeze.
// The same picture for the same size and seed, so runs compare.
QImage photoLike(int width, int height, quint32 seed = 4321);

} // namespace BenchImages
