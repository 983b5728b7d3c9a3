/*
 * Turns the result of a request for a share link into either the link or a short text fit for a
 * toast. The body goes through object first; read then tries to make a link of it and otherwise
 * falls back to failureReason, which chooses the words by status and passes outside text through
 * oneLine. The functions keep no state between calls.
 */
#include "Vantle/Share/ShareAnswer.h"

#include "KivKit/Language/Lang.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace ShareAnswer {

std::optional<QJsonObject> object(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::variant<SharedLink, QString> read(int status, const std::optional<QJsonObject>& json,
    const std::optional<QString>& transportError, const QDateTime& now)
{
    // A 201 whose object does not make a link falls through to the failure below, and reads "HTTP
    // 201" unless the object carries an error text.
    if (status == 201 && json && !json->isEmpty()) {
        if (std::optional<SharedLink> link = SharedLink::fromServiceAnswer(*json, now))
            return std::move(*link);
    }
    const QJsonValue error = json ? json->value(QStringLiteral("error")) : QJsonValue();
    return failureReason(
        status, error.isString() ? std::optional<QString>(error.toString()) : std::nullopt, transportError);
}

QString failureReason(
    int status, const std::optional<QString>& errorText, const std::optional<QString>& transportError)
{
    // The two limits come first, so our translated words win over whatever text the service sent
    // along.
    if (status == 413)
        return Lang::pick(QStringLiteral("The image is too large (max 10 MB)."),
            QStringLiteral("Ảnh quá lớn (tối đa 10 MB)."));
    if (status == 429)
        return Lang::pick(QStringLiteral("Daily limit reached (30 links a day). Try again tomorrow."),
            QStringLiteral("Đã đạt giới hạn trong ngày (30 liên kết mỗi ngày). Hãy thử lại vào ngày mai."));
    // A text of megabytes or of line breaks would be laid out in the toast, and held the
    // interface thread while it was.
    const QString shown = errorText ? oneLine(*errorText) : QString();
    // A text that is blank after cleaning counts as none: status 500 with "\n" as its error gives
    // "HTTP 500".
    if (status != 0 && !shown.isEmpty())
        return shown;
    if (status != 0)
        return QStringLiteral("HTTP ") + QString::number(status);
    const QString transport = transportError ? oneLine(*transportError) : QString();
    if (transport.isEmpty())
        return Lang::pick(QStringLiteral("No connection."), QStringLiteral("Không có kết nối."));
    return transport;
}

QString oneLine(const QString& text)
{
    // Format characters count as blank because some of them are invisible or reverse the reading
    // direction of the text around them.
    const auto blank = [](char32_t code) {
        switch (QChar::category(code)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return QChar::isSpace(code);
        }
    };
    QString line;
    qsizetype shown = 0;
    bool gap = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text.at(i).unicode();
        qsizetype units = 1;
        // A surrogate pair is taken as one code point, so it counts as one character and is not
        // cut in half. A surrogate without its partner keeps its own code and is treated as blank.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const QStringView character = QStringView(text).mid(i, units);
        i += units;
        if (blank(code)) {
            // A gap is only noted here and written before the next visible character, so blanks at
            // the start and the end leave no space.
            gap = !line.isEmpty();
            continue;
        }
        // The pending space and the character must fit together: with 199 shown, a character after
        // a gap needs 2, and 201 is over 200, so the line ends there.
        const qsizetype needed = gap ? 2 : 1;
        if (shown + needed > maxShownText)
            return line + QChar(0x2026);
        if (gap)
            line.append(u' ');
        line.append(character);
        shown += needed;
        gap = false;
    }
    return line;
}

} // namespace ShareAnswer
