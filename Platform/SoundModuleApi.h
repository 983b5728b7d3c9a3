#pragma once

// The table of functions the sound module offers the program: libcanberra and the seven libraries
// it brings (Vorbis, Ogg, its database and loaders) are mapped with the first shutter sound, not
// while the program starts. Plain C types only.
extern "C" {

struct VantleSoundModule {
    int version;
    // A context for the application, opened on the sound service; null when none can be opened.
    void* (*open)(const char* applicationName, const char* applicationID);
    void (*close)(void* context);
    // Plays the theme's sound `eventID` at `decibels` as sound `id`; 0 on success, else the
    // service's error code.
    int (*play)(void* context, unsigned id, const char* eventID, const char* decibels);
    void (*cancel)(void* context, unsigned id);
    const char* (*errorText)(int code);
};

using VantleSoundEntry = const VantleSoundModule* (*)();
}

inline constexpr int vantleSoundModuleVersion = 1;
inline constexpr const char* vantleSoundEntryName = "vantleSoundModule";
