#include "KivKit/Shot/RecentTextItem.h"

#include <QTextBoundaryFinder>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return (a CR LF pair leaves an empty piece, which is dropped)
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfBlanks(QStringView piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isBlank(piece.at(start)))
        ++start;
    while (end > start && isBlank(piece.at(end - 1)))
        --end;
    return piece.mid(start, end - start).toString();
}

// The offsets of the first `count` grapheme boundaries after the start; fewer when the text is shorter.
QList<qsizetype> graphemeEnds(const QString& text, qsizetype count)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (ends.size() < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        ends.append(next);
    }
    return ends;
}

} // namespace

QString RecentTextItem::title() const
{
    constexpr qsizetype longest = 90;
    constexpr qsizetype kept = 89;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        const QString line = trimmedOfBlanks(QStringView(text).mid(pieceStart, i - pieceStart));
        pieceStart = i + 1;
        if (line.isEmpty())
            continue;
        const QList<qsizetype> ends = graphemeEnds(line, longest + 1);
        if (ends.size() <= longest)
            return line;
        return line.left(ends.at(kept - 1)) + QStringLiteral("…");
    }
    return {};
}
