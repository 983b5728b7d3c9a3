// The sound library is mapped with the first sound, not while the program starts; without a sound
// service the player is simply absent.
#include "Platform/SoundPlayer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + library);
}

} // namespace

TEST(SoundPlayerTest, TheSoundLibraryIsMappedWithTheFirstSoundOnly)
{
#ifndef VANTLE_HAVE_CANBERRA
    GTEST_SKIP() << "built without libcanberra";
#endif
    EXPECT_FALSE(mapped("libcanberra.so")) << "mapped before any sound";
    // Whether a player opens depends on the machine's sound service; either answer is fine here.
    const std::unique_ptr<SoundPlayer> player = SoundPlayer::openEvent(QStringLiteral("screen-capture"));
    if (player) {
        player->setVolume(0.0);
        player->play();
        player->stop();
    }
    EXPECT_TRUE(mapped("libcanberra.so")) << "the module brings the library";
}
