#pragma once

#include <cstddef>
#include <cstdint>

// The table of functions the recognition module offers the program. The module holds everything
// that talks to the text and barcode engines and the language detector, so that their libraries (about forty,
// with their own dependencies) are mapped when the first recognition runs instead of while the program
// starts. Plain C types only: nothing of the engines' headers, and no exception, crosses this line.
extern "C" {

struct VantleBox {
    bool valid;
    // Pixels of the image; right and bottom are exclusive.
    int left;
    int top;
    int right;
    int bottom;
};

// One recognised glyph, in reading order. The first glyph of a word carries the word's box and
// confidence, the first of a line the line's box; the first glyph read starts both.
struct VantleGlyph {
    const char* text; // UTF-8, null-terminated
    VantleBox box;
    bool startsWord;
    VantleBox word;
    float wordConfidence; // 0…100
    bool startsLine;
    VantleBox line;
};

struct VantleBarcode {
    const char* text; // UTF-8 as the reader gives it; may hold anything
    size_t length;
    // The code's four corners.
    int x[4];
    int y[4];
};

struct VantleRecognitionModule {
    int version;
    // An engine for the languages joined by "+"; null when it cannot start (missing data).
    void* (*startEngine)(const char* dataFolder, const char* languages);
    void (*endEngine)(void* engine);
    // Reads an 8-bit grey image; layout 0 page, 1 single line, 2 block, 3 sparse. Glyphs are handed
    // to `glyph` as they are read; false when the engine failed. `stop` (may be null) is asked with
    // `stopContext` between words: true ends the reading, which then fails.
    bool (*recognize)(void* engine, const uint8_t* grey, int width, int height, int bytesPerLine, int layout,
        void (*glyph)(void* context, const VantleGlyph* glyph), void* context,
        bool (*stop)(void* stopContext), void* stopContext);
    // Reads the barcodes of an 8-bit grey image; false when the reader failed.
    bool (*readBarcodes)(const uint8_t* grey, int width, int height, int bytesPerLine,
        void (*found)(void* context, const VantleBarcode* code), void* context);
    // The dominant language of a UTF-8 text as the detector names it ("en", "zh", "zh-Hant"),
    // written null-terminated into `code`; false when no language stands out.
    bool (*dominantLanguage)(const char* utf8, int length, char* code, size_t codeSize);
    // Lets go of what the engines share and keep beyond their own end (dictionaries); for when no
    // engine is left.
    void (*releaseSharedData)();
};

// The module's one exported symbol, named by vantleRecognitionEntryName.
using VantleRecognitionEntry = const VantleRecognitionModule* (*)();
}

inline constexpr int vantleRecognitionModuleVersion = 3;
inline constexpr const char* vantleRecognitionEntryName = "vantleRecognitionModule";
