#pragma once

#include "Vantle/Share/SharedLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// What the share service's answer to a new link says: the link it made, or the words the failure
// toast gives for why there is none. The answer comes from the network, whatever stands between
// us and the service, so its text is shown only as one short line. Functions of their arguments;
// any thread.
namespace ShareAnswer {

// The most of an answer that is read: a link's answer is a few hundred bytes.
constexpr qint64 maxAnswerBytes = 64 * 1024;
// The longest text of the service's own shown in the toast, in characters.
constexpr qsizetype maxShownText = 200;

// The answer's body when it is a JSON object; none for anything else.
std::optional<QJsonObject> object(const QByteArray& body);

// The link a 201 answer with an object holding "id", "url" and "deleteToken" describes, created
// `now`; otherwise the failure toast's subtitle (`failureReason` of the status, the object's
// "error" string and the transport error).
std::variant<SharedLink, QString> read(int status, const std::optional<QJsonObject>& json,
    const std::optional<QString>& transportError, const QDateTime& now);

// The failure toast's subtitle: the size and daily limits in our words, else the service's text,
// else the bare status, else the transport error or "No connection.".
QString failureReason(
    int status, const std::optional<QString>& errorText, const std::optional<QString>& transportError);

// A text from outside as one line of at most `maxShownText` characters: line breaks, tabs and
// other control and format characters become spaces, runs of spaces one, and a longer text ends
// in "…". Empty when nothing visible is left.
QString oneLine(const QString& text);

} // namespace ShareAnswer
