// The keyring's libraries are mapped with the first keyring call, not while the program starts.
#include "Platform/SecretStore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool mappedLibrary(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + library);
}

} // namespace

TEST(SecretStoreTest, TheKeyringLibrariesAreMappedWithTheFirstCallOnly)
{
    EXPECT_FALSE(mappedLibrary("libsecret-1.so")) << "mapped before any keyring call";
    // Whatever the machine's keyring answers; an item that does not exist is never found.
    const SecretStore::Found found = SecretStore::lookup(QStringLiteral("app.olvenna.vantle.test.absent"),
        QStringLiteral("nobody"), std::chrono::milliseconds(3000));
    EXPECT_FALSE(found.secret);
    EXPECT_TRUE(mappedLibrary("libsecret-1.so")) << "the module brings the library";
}
