/*
 * Turns a language code into the name of a Tesseract data file and looks for that file in a list
 * of folders. The folders from the environment come before the fixed system ones, and the first
 * match ends the search. Nothing is cached, so data installed while the program runs is found on
 * the next call.
 */
#include "RecognitionData.h"

#include <QDir>
#include <QFileInfo>

namespace RecognitionData {

QString dataName(const QString& languageCode)
{
    // Only the first two letters choose the language, in either case.
    const QString code = languageCode.left(2).toLower();
    if (code == QLatin1String("vi"))
        return QStringLiteral("vie");
    if (code == QLatin1String("en"))
        return QStringLiteral("eng");
    // Chinese counts as simplified unless the code contains "Hant" in exactly that case:
    // "zh-Hant-TW" gives "chi_tra", plain "zh" gives "chi_sim".
    if (code == QLatin1String("zh"))
        return languageCode.contains(QLatin1String("Hant")) ? QStringLiteral("chi_tra")
                                                            : QStringLiteral("chi_sim");
    if (code == QLatin1String("ja"))
        return QStringLiteral("jpn");
    if (code == QLatin1String("ko"))
        return QStringLiteral("kor");
    return {};
}

QStringList folders()
{
    QStringList result;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        result << prefix << QDir(prefix).filePath(QStringLiteral("tessdata"));
    result << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
           << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
           << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    return result;
}

bool isInstalled(const QString& languageCode)
{
    const QString name = dataName(languageCode);
    if (name.isEmpty())
        return false;
    for (const QString& folder : folders()) {
        if (QFileInfo(QDir(folder).filePath(name + QStringLiteral(".traineddata"))).isFile())
            return true;
    }
    return false;
}

} // namespace RecognitionData
