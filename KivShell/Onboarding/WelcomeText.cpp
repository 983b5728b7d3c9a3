/*
 * Tidies a grabbed text and cuts it between whole graphemes, never inside one.
 */
#include "KivShell/Onboarding/WelcomeText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace WelcomeText {

QString shortenGrab(const QString& text)
{
    static const QRegularExpression whiteSpace(
        QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString joined = QString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    int count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        // The cut is noted at 71, before it is known to be needed: with 72 characters the loop
        // ends and the text stays whole, with 73 it returns 71 and the ellipsis.
        if (count == grabLimit - 1)
            cut = finder.position();
        if (count > grabLimit)
            return joined.left(cut) + QChar(0x2026);
    }
    return joined;
}

} // namespace WelcomeText
