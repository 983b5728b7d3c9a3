// The engines' libraries are mapped only once something is recognised: a program that starts and
// reads no text maps none of them (they were some forty libraries of its start).
#include "KivOCR/RecognitionLibrary.h"
#include "KivOCR/LanguageRecognizer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray("/") + library);
}

} // namespace

TEST(RecognitionLibraryTest, TheEnginesAreMappedOnFirstUseOnly)
{
    // ZXing is left out: these tests draw their barcodes with its writer, linked directly.
    const char* const libraries[] = { "libtesseract.so", "libcld2.so", "liblept.so", "libarchive.so" };
    for (const char* library : libraries) {
        SCOPED_TRACE(library);
        EXPECT_FALSE(mapped(library)) << "mapped before anything was recognised";
    }
    EXPECT_EQ(LanguageRecognizer::dominantLanguage(QStringLiteral(
                  "Hôm nay trời đẹp, chúng tôi đi dạo trong công viên và ăn kem cùng các bạn nhỏ.")),
        QStringLiteral("vi"));
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, RecognitionLibrary::module()) << "loaded once";
    for (const char* library : libraries) {
        SCOPED_TRACE(library);
        EXPECT_TRUE(mapped(library)) << "the module brings its engines";
    }
}
