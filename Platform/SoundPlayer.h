#pragma once

#include <QString>

#include <memory>

// One event sound of the desktop's sound theme ("screen-capture", …), played through the system's
// sound service. Without a sound service or an output device nothing can be opened, and the
// caller stays silent. Main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // A player for the theme's sound named `eventID`, or null when no sound can be played here.
    static std::unique_ptr<SoundPlayer> openEvent(const QString& eventID);

    // Stops the sound if it is still playing.
    virtual void stop() = 0;
    // 0 … 1, applied to the next play().
    virtual void setVolume(double volume) = 0;
    virtual void play() = 0;
};
