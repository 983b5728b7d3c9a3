#include "KivKit/Files/FileNamer.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace FileNamer {

namespace {

constexpr int windowTitleCharacters = 60;
constexpr int typedNameCharacters = 200;

// Control and format characters (general categories Cc and Cf): invisible in a file manager, and
// the bidirectional overrides among them disguise a name.
bool isControl(QChar c)
{
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Text that other programs choose (application names, window titles) loses its control
// characters before it reaches a file name. Line breaks stay: they become "-" with the other
// forbidden characters.
QString withoutControls(const QString& text, bool keepLineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (keepLineBreaks && (c == u'\n' || c == u'\r')) {
            result.append(c);
            continue;
        }
        if (!isControl(c))
            result.append(c);
    }
    return result;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return text.left(finder.position());
    }
    return text;
}

QString truncatedToUtf8Bytes(const QString& text, int maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    qsizetype position = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        bytes += QStringView(text).mid(position, next - position).toUtf8().size();
        if (bytes > maxBytes)
            break;
        kept = next;
        position = next;
    }
    return text.left(kept);
}

QString name(const QString& nameTemplate, const QDateTime& date, const ShotContext& context, qint64 counter)
{
    QString result = nameTemplate;

    const QDateTime local = date.toLocalTime();
    const QLocale posix = QLocale::c();
    static const char* const patterns[] = { "yyyy", "MM", "dd", "HH", "mm", "ss" };
    for (const char* pattern : patterns) {
        const QString format = QString::fromLatin1(pattern);
        result.replace(u'{' + format + u'}', posix.toString(local, format));
    }

    result.replace(QStringLiteral("{app}"), withoutControls(context.appName.value_or(QString()), true));
    result.replace(QStringLiteral("{window}"),
        firstCharacters(
            withoutControls(context.windowTitle.value_or(QString()), true), windowTitleCharacters));
    result.replace(QStringLiteral("{n}"), QString::number(counter));

    // NUL too: the system ends the name there, and the extension after it would be lost.
    static const QString forbidden = QString::fromUtf16(u"/:\\?%*|\"<>\n\r\0", 13);
    for (QChar& c : result) {
        if (forbidden.contains(c))
            c = u'-';
    }

    // A leading dot would hide the saved shot from the file manager.
    qsizetype dots = 0;
    while (dots < result.size() && (result.at(dots) == u'.' || isSpaceOrTab(result.at(dots))))
        ++dots;
    result.remove(0, dots);
    result = trimmedSpacesAndTabs(truncatedToUtf8Bytes(result, maxNameBytes));
    return result.isEmpty() ? QStringLiteral("Shot") : result;
}

std::optional<QString> sanitize(const QString& text)
{
    QString result = text.trimmed();
    result.replace(u'/', u'-');
    result.replace(u':', u'-');
    result = withoutControls(result, false);
    qsizetype dots = 0;
    while (dots < result.size() && result.at(dots) == u'.')
        ++dots;
    result.remove(0, dots);
    result = firstCharacters(result, typedNameCharacters);
    result = trimmedSpacesAndTabs(truncatedToUtf8Bytes(result, maxNameBytes));
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace FileNamer
