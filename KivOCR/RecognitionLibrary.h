#pragma once

#include "KivOCR/RecognitionModuleApi.h"

// The recognition module built into the program (KivOCR/EngineModule), loaded on first use: the
// program starts without the engines' libraries, and the first recognition maps them.
namespace RecognitionLibrary {

// The module's functions; null when it could not be loaded (logged once).
const VantleRecognitionModule* module();

} // namespace RecognitionLibrary
