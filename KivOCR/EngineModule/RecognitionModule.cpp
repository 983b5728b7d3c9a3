// The recognition module: Tesseract, the barcode reader and CLD2 behind the table of
// KivOCR/RecognitionModuleApi.h. Loaded by the program on first use; links no Qt.
#include "KivOCR/RecognitionModuleApi.h"

// CLD2's header uses FILE without including its header.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

// Text of results as UTF-8 (the library's coming default).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#undef ZX_USE_UTF8

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Declared in CLD2's internal header, which pulls in more than this needs.
namespace CLD2 {
const char* LanguageCode(Language lang);
}

namespace {

VantleBox boxAt(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level)
{
    VantleBox box {};
    box.valid = it.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

void* startEngine(const char* dataFolder, const char* languages)
{
    try {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Diagnostics of the engine ("Estimating resolution…") are noise in the program's log.
        const std::vector<std::string> names { "debug_file" };
        const std::vector<std::string> values { "/dev/null" };
        if (api->Init(dataFolder, languages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
            != 0)
            return nullptr;
        return api.release();
    } catch (...) {
        return nullptr;
    }
}

void endEngine(void* engine)
{
    delete static_cast<tesseract::TessBaseAPI*>(engine);
}

struct StopAsk {
    bool (*stop)(void* context);
    void* context;
};

bool stopAsked(void* ask, int /*words*/)
{
    const auto* asked = static_cast<const StopAsk*>(ask);
    return asked->stop(asked->context);
}

bool recognize(void* engine, const uint8_t* grey, int width, int height, int bytesPerLine, int layout,
    void (*glyph)(void* context, const VantleGlyph* glyph), void* context, bool (*stop)(void* stopContext),
    void* stopContext)
{
    if (!engine || !grey)
        return false;
    auto& api = *static_cast<tesseract::TessBaseAPI*>(engine);
    bool ok = false;
    try {
        // Parallelism comes from engines on several workers; the engine's own OpenMP threads only
        // cost processor time here, so its parallel regions run on the calling thread alone.
        omp_set_max_active_levels(0);
        static constexpr tesseract::PageSegMode modes[] = { tesseract::PSM_AUTO, tesseract::PSM_SINGLE_LINE,
            tesseract::PSM_SINGLE_BLOCK, tesseract::PSM_SPARSE_TEXT };
        api.SetPageSegMode(modes[layout >= 0 && layout < 4 ? layout : 0]);
        api.SetImage(grey, width, height, 1, bytesPerLine);
        api.SetSourceResolution(96);
        StopAsk ask { stop, stopContext };
        tesseract::ETEXT_DESC monitor;
        if (stop) {
            monitor.cancel = &stopAsked;
            monitor.cancel_this = &ask;
        }
        ok = api.Recognize(stop ? &monitor : nullptr) == 0 && !(stop && stop(stopContext));
        if (ok) {
            const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
            if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
                bool first = true;
                do {
                    if (it->Empty(tesseract::RIL_SYMBOL))
                        continue;
                    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
                    VantleGlyph read {};
                    read.text = text ? text.get() : "";
                    read.box = boxAt(*it, tesseract::RIL_SYMBOL);
                    read.startsLine = first || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
                    read.startsWord = read.startsLine || it->IsAtBeginningOf(tesseract::RIL_WORD);
                    // The word's and line's own figures only where they begin.
                    if (read.startsLine)
                        read.line = boxAt(*it, tesseract::RIL_TEXTLINE);
                    if (read.startsWord) {
                        read.word = boxAt(*it, tesseract::RIL_WORD);
                        read.wordConfidence = it->Confidence(tesseract::RIL_WORD);
                    }
                    first = false;
                    glyph(context, &read);
                } while (it->Next(tesseract::RIL_SYMBOL));
            }
        }
    } catch (...) {
        ok = false;
    }
    api.Clear();
    return ok;
}

bool readBarcodes(const uint8_t* grey, int width, int height, int bytesPerLine,
    void (*found)(void* context, const VantleBarcode* code), void* context)
{
    try {
        ZXing::DecodeHints hints;
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, bytesPerLine);
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            const std::string text = result.text();
            VantleBarcode code {};
            code.text = text.data();
            code.length = text.size();
            const ZXing::Position position = result.position();
            for (int i = 0; i < 4; ++i) {
                code.x[i] = position[i].x;
                code.y[i] = position[i].y;
            }
            found(context, &code);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool dominantLanguage(const char* utf8, int length, char* code, size_t codeSize)
{
    if (!utf8 || length <= 0 || !code || codeSize == 0)
        return false;
    bool reliable = false;
    CLD2::Language languages[3];
    int percents[3] = { 0, 0, 0 };
    double scores[3] = { 0, 0, 0 };
    int textBytes = 0;
    // Not trusted as valid UTF-8 by design: the checked entry stops at the first bad byte.
    int validPrefix = 0;
    const CLD2::Language language = CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8, length, true, nullptr, 0,
        languages, percents, scores, nullptr, &textBytes, &reliable, &validPrefix);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return false;
    const char* name = CLD2::LanguageCode(language);
    if (!name || !*name || std::strcmp(name, "un") == 0 || std::strlen(name) >= codeSize)
        return false;
    std::strcpy(code, name);
    return true;
}

void releaseSharedData()
{
    // The dictionaries are cached for the whole process, for the next engine of the languages.
    tesseract::TessBaseAPI::ClearPersistentCache();
}

constexpr VantleRecognitionModule table {
    vantleRecognitionModuleVersion,
    &startEngine,
    &endEngine,
    &recognize,
    &readBarcodes,
    &dominantLanguage,
    &releaseSharedData,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const VantleRecognitionModule* vantleRecognitionModule()
{
    return &table;
}
