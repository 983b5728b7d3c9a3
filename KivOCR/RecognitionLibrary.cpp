/*
 * Loads the recognition module from bytes linked into the program and hands out its function
 * table.
 */
#include "KivOCR/RecognitionLibrary.h"

#include "Platform/EmbeddedModule.h"
#include "Platform/Log.h"

// The module's bytes, placed in the program by the build (see CMakeLists.txt).
extern "C" const unsigned char vantleRecognitionModuleStart[];
extern "C" const unsigned char vantleRecognitionModuleEnd[];

namespace RecognitionLibrary {

const VantleRecognitionModule* module()
{
    // The static runs the lambda on the first call only, even when threads race, so a failed load
    // is remembered and not tried again.
    static const VantleRecognitionModule* const loaded = []() -> const VantleRecognitionModule* {
        const auto size = static_cast<size_t>(vantleRecognitionModuleEnd - vantleRecognitionModuleStart);
        const auto entry = reinterpret_cast<VantleRecognitionEntry>(
            EmbeddedModule::load(QStringLiteral("vantle-recognition"), vantleRecognitionModuleStart, size,
                vantleRecognitionEntryName));
        if (!entry)
            return nullptr;
        const VantleRecognitionModule* table = entry();
        // Checked before callers get the table, since another version may lay the struct out
        // differently.
        if (!table || table->version != vantleRecognitionModuleVersion) {
            qCWarning(lcOCR) << "KivOCR: the recognition module is of another version";
            return nullptr;
        }
        return table;
    }();
    return loaded;
}

} // namespace RecognitionLibrary
