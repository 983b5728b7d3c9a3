#pragma once

#include "KivPlus/GIF/GifFrames.h"

#include <QByteArray>

#include <optional>
#include <vector>

// An endlessly looping animated GIF from a list of frames, through giflib: a colour map of its own
// per frame, the exact colours when a frame has 256 or fewer, else giflib's median cut. Frames are
// reduced in parallel and written in order. Any thread.
class GifEncoder {
public:
    // The delay in the format's hundredths of a second, halves rounded up: 0.0375 s is 4.
    static int hundredths(double seconds);

    // The whole file; none when a frame could not be reduced or giflib refused a step.
    static std::optional<QByteArray> encode(const std::vector<GifFrames::Frame>& frames);
};
