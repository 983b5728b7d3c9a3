#pragma once

#include <QString>
#include <QStringList>

// Which text-recognition languages have their data installed on this machine (Tesseract's
// trained data). Any thread.
namespace RecognitionData {

// The trained-data name of a recognition language code: "vi-VT" → "vie", "en-US" → "eng",
// "zh-Hans" → "chi_sim", "ja-JP" → "jpn", "ko-KR" → "kor"; empty for a code it does not know.
QString dataName(const QString& languageCode);
// The folders searched: $TESSDATA_PREFIX (and its tessdata folder), then the system's.
QStringList folders();
// Whether the data file of the language is in one of the folders.
bool isInstalled(const QString& languageCode);

} // namespace RecognitionData
