// Modules built into the program are loaded from in-memory files one after the other, in any order
// the program happens to need them: each must give its own entry, not the one loaded before it.
#include "Platform/EmbeddedModule.h"
#include "Platform/KeyringModuleApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

extern "C" const unsigned char vantleKeyringModuleStart[];
extern "C" const unsigned char vantleKeyringModuleEnd[];
#ifdef VANTLE_HAVE_CANBERRA
extern "C" const unsigned char vantleSoundModuleStart[];
extern "C" const unsigned char vantleSoundModuleEnd[];
#endif

TEST(EmbeddedModuleTest, EachModuleLoadedAfterAnotherGivesItsOwnEntry)
{
#ifndef VANTLE_HAVE_CANBERRA
    GTEST_SKIP() << "built without the sound module";
#else
    // The sound module first, as after a capture's shutter sound; the keyring later, as when the
    // upload settings ask for the secret. The keyring's entry was looked up in the sound module.
    EXPECT_NE(EmbeddedModule::load(QStringLiteral("vantle-sound"), vantleSoundModuleStart,
                  static_cast<size_t>(vantleSoundModuleEnd - vantleSoundModuleStart), "vantleSoundModule"),
        nullptr);
    EXPECT_NE(
        EmbeddedModule::load(QStringLiteral("vantle-keyring"), vantleKeyringModuleStart,
            static_cast<size_t>(vantleKeyringModuleEnd - vantleKeyringModuleStart), vantleKeyringEntryName),
        nullptr);
#endif
}

// The keyring's secret is asked for on a worker thread that is never joined; a window closed at
// once ends the program while that thread may be loading the keyring module. Its handle was then
// written into the table of loaded modules after the program's static objects had freed it, and
// the program aborted in the loader's end or crashed instead of ending.
TEST(EmbeddedModuleTest, TheProgramEndsCleanlyWhileAModuleIsLoading)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto endWhileLoading = [] {
        std::atomic<bool> loading { false };
        std::thread([&loading] {
            loading = true;
            EmbeddedModule::load(QStringLiteral("vantle-keyring"), vantleKeyringModuleStart,
                static_cast<size_t>(vantleKeyringModuleEnd - vantleKeyringModuleStart),
                vantleKeyringEntryName);
        }).detach();
        while (!loading)
            std::this_thread::yield();
        std::exit(0);
    };
    for (int round = 0; round < 10; ++round)
        EXPECT_EXIT(endWhileLoading(), ::testing::ExitedWithCode(0), "") << "round " << round;
}
