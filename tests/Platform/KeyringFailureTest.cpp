// What the user hears after a keyring call failed, from how it failed: a keyring that answered
// "no" (a prompt closed, a "new keyring" prompt cancelled) must never read as no keyring at all.
#include "Platform/KeyringFailure.h"

#include <gtest/gtest.h>

TEST(KeyringFailureTest, EachWayOfFailingHasItsAnswer)
{
    using SecretStore::Result;
    struct Row {
        const char* name;
        KeyringFailure failure;
        Result result;
    };
    const Row rows[] = {
        { "own time limit", { .timedOut = true }, Result::timedOut },
        // The limit cancels the call too: the cancel is ours, not the user's.
        { "own time limit cancels", { .timedOut = true, .cancelled = true }, Result::timedOut },
        { "bus gave up waiting", { .remoteError = "org.freedesktop.DBus.Error.NoReply" }, Result::timedOut },
        { "unlock prompt dismissed", { .cancelled = true }, Result::locked },
        { "library says locked", { .locked = true }, Result::locked },
        { "service says locked", { .remoteError = "org.freedesktop.Secret.Error.IsLocked" }, Result::locked },
        // GNOME Keyring after its "new keyring" prompt was cancelled: the default collection it would
        // have made does not exist.
        { "new keyring cancelled", { .remoteError = "org.freedesktop.DBus.Error.UnknownMethod" },
            Result::locked },
        { "no such collection", { .remoteError = "org.freedesktop.DBus.Error.UnknownObject" },
            Result::locked },
        { "library finds no collection", { .noSuchObject = true }, Result::locked },
        { "nobody owns the name", { .remoteError = "org.freedesktop.DBus.Error.ServiceUnknown" },
            Result::unavailable },
        { "no bus at all", {}, Result::unavailable },
        { "service failed", { .remoteError = "org.freedesktop.DBus.Error.Failed" }, Result::unavailable },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.failure.result(), row.result);
    }
}
