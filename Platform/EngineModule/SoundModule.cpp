// The sound module: libcanberra behind the table of Platform/SoundModuleApi.h. Loaded by the program
// on the first sound; links no Qt.
#include "Platform/SoundModuleApi.h"

#include <canberra.h>

namespace {

// Returns an opened context that the caller owns and must pass to close(), or null when creating
// or opening fails; a context that does not open is destroyed here.
void* open(const char* applicationName, const char* applicationID)
{
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS || !context)
        return nullptr;
    ca_context_change_props(
        context, CA_PROP_APPLICATION_NAME, applicationName, CA_PROP_APPLICATION_ID, applicationID, nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    return context;
}

void close(void* context)
{
    ca_context_destroy(static_cast<ca_context*>(context));
}

int play(void* context, unsigned id, const char* eventID, const char* decibels)
{
    // Returns without waiting for the sound to end; cancel() stops it by the same id, and
    // errorText() explains a returned code.
    return ca_context_play(static_cast<ca_context*>(context), id, CA_PROP_EVENT_ID, eventID,
        CA_PROP_CANBERRA_VOLUME, decibels, CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}

void cancel(void* context, unsigned id)
{
    ca_context_cancel(static_cast<ca_context*>(context), id);
}

const char* errorText(int code)
{
    return ca_strerror(code);
}

constexpr VantleSoundModule table { vantleSoundModuleVersion, &open, &close, &play, &cancel, &errorText };

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by its plain name.
extern "C" __attribute__((visibility("default"))) const VantleSoundModule* vantleSoundModule()
{
    return &table;
}
