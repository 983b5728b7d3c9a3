// Modules built into the program are loaded from in-memory files one after the other, in any order
// the program happens to need them: each must give its own entry, not the one loaded before it.
#include "Platform/EmbeddedModule.h"
#include "Platform/KeyringModuleApi.h"

#include <gtest/gtest.h>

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
