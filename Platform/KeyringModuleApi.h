#pragma once

#include "Platform/SecretStore.h"

// The table of functions the keyring module offers the program: libsecret and GIO are mapped with
// the first keyring call, not while the program starts. The module is built with the program
// against the same Qt, whose libraries the process has already mapped, so the table takes Qt's
// types as SecretStore declares them.
extern "C" {

struct VantleKeyringModule {
    int version;
    SecretStore::Result (*store)(const QString& schema, const QString& account, const QString& label,
        const QString& secret, std::chrono::milliseconds timeout);
    SecretStore::Found (*lookup)(
        const QString& schema, const QString& account, std::chrono::milliseconds timeout);
    SecretStore::Result (*clear)(
        const QString& schema, const QString& account, std::chrono::milliseconds timeout);
};

using VantleKeyringEntry = const VantleKeyringModule* (*)();
}

inline constexpr int vantleKeyringModuleVersion = 1;
inline constexpr const char* vantleKeyringEntryName = "vantleKeyringModule";
