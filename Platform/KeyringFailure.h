#pragma once

#include "Platform/SecretStore.h"

#include <string_view>

// What a failed keyring call means for the user, from how it failed. Shared by the keyring module
// (which sees libsecret's errors) and its tests, so it holds no library types.
struct KeyringFailure {
    // The call's own time limit ran out, or the bus or the service gave up waiting.
    bool timedOut = false;
    // The call was cancelled by someone other than the time limit: a dismissed prompt.
    bool cancelled = false;
    // libsecret's own word that an item or collection is locked.
    bool locked = false;
    // libsecret's own word that the collection or item it was asked for does not exist.
    bool noSuchObject = false;
    // The D-Bus name of the error the service sent, empty when none came from the service.
    std::string_view remoteError;

    SecretStore::Result result() const
    {
        if (timedOut || remoteError == "org.freedesktop.DBus.Error.NoReply"
            || remoteError == "org.freedesktop.DBus.Error.Timeout"
            || remoteError == "org.freedesktop.DBus.Error.TimedOut")
            return SecretStore::Result::timedOut;
        // A keyring answered but did not open the collection: its unlock prompt was refused, or its
        // "new keyring" prompt was cancelled and the default collection it would have made is
        // missing (GNOME Keyring then answers that no object lives at the collection's path).
        if (cancelled || locked || noSuchObject || remoteError == "org.freedesktop.Secret.Error.IsLocked"
            || remoteError == "org.freedesktop.Secret.Error.NoSuchObject"
            || remoteError == "org.freedesktop.DBus.Error.UnknownObject"
            || remoteError == "org.freedesktop.DBus.Error.UnknownMethod")
            return SecretStore::Result::locked;
        return SecretStore::Result::unavailable;
    }
};
