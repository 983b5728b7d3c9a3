// Scanning an image: recognition first, then the line matching.
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/TextEngine.h"

#include <QThreadPool>

namespace SensitiveScanner {

ScanResult scanImage(const QImage& image)
{
    QStringList languages = AppSettings::shared().ocrLanguages();
    if (languages.isEmpty())
        languages = { QStringLiteral("vi-VN"), QStringLiteral("en-US") };
    languages = TextEngine::recognitionLanguages(languages, false);
    const TextEngine::Observations observations = TextEngine::performObservations(image, languages, false);
    ScanResult result;
    if (!observations)
        return result;
    result.recognized = true;
    for (qsizetype i = 0; i < observations->size(); ++i) {
        const TextObservation& observation = observations->at(i);
        QStringList before;
        for (qsizetype j = std::max<qsizetype>(0, i - 2); j < i; ++j)
            before << observations->at(j).text;
        const std::vector<int> bounds = OCRText::characterBoundaries(observation.text);
        for (const SensitiveMatch& match : matches(observation.text, before.join(QLatin1Char(' ')))) {
            const QRectF box = coverOf(
                TextEngine::rangeBox(observation, match.start, match.end), observation.rect.height());
            result.hits.append({ match.kind,
                observation.text.mid(bounds[match.start], bounds[match.end] - bounds[match.start]), box });
        }
        // A later check in the same editor finds its matches in these lines: they keep every word's
        // box, so that its cover lies where this one's does.
        RecognizedLine line = TextEngine::line(observation);
        if (!line.words)
            line.words = TextEngine::wordBoxes(observation);
        result.lines.append(std::move(line));
    }
    return result;
}

void scan(const QImage& image, std::function<void(ScanResult)> completion)
{
    TextEngine::ocrQueue().start(
        [image, completion = std::move(completion)] { completion(scanImage(image)); });
}

} // namespace SensitiveScanner
