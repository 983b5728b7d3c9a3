#include "UserDefaultsState.h"

#include "AtomicFile.h"

#include <QJsonDocument>

#include <cerrno>

namespace UserDefaultsLocal {

// The end of the JSON value that starts at `at` (a string, a number, a literal, an array or an
// object), found by matching brackets outside strings; -1 when the text ends first.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']') {
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        } else if (c == ',' && depth == 0)
            return i;
    }
    return -1;
}

qsizetype skipSpace(const QByteArray& text, qsizetype at)
{
    while (at < text.size()
        && (text.at(at) == ' ' || text.at(at) == '\n' || text.at(at) == '\r' || text.at(at) == '\t'))
        ++at;
    return at;
}

// Where the member after `at` starts: past the next comma outside strings and brackets; -1 when the
// object or the text ends first.
qsizetype nextMember(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return -1;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// The end of a value that is no string, object or array (a number or a literal): it ends where
// white space or punctuation does, so a missing comma after it does not swallow the next member.
qsizetype bareValueEnd(const QByteArray& text, qsizetype at)
{
    qsizetype i = at;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == '}' || c == ']' || c == '"'
            || c == '{' || c == '[')
            break;
        ++i;
    }
    return i;
}

// The members of a top-level object that read on their own, when the whole text does not. A
// hand-edited file is mostly damaged by a missing comma or one mistyped value: reading goes on
// with the member after it, so only the member itself is lost.
QJsonObject readableMembers(const QByteArray& text)
{
    QJsonObject object;
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text.at(at) != '{')
        return object;
    ++at;
    while (true) {
        const qsizetype keyStart = skipSpace(text, at);
        if (keyStart >= text.size() || text.at(keyStart) == '}')
            return object;
        if (text.at(keyStart) != '"') {
            at = nextMember(text, keyStart);
            if (at < 0)
                return object;
            continue;
        }
        const qsizetype keyEnd = valueEnd(text, keyStart);
        if (keyEnd < 0)
            return object;
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text.at(at) != ':') {
            at = nextMember(text, at);
            if (at < 0)
                return object;
            continue;
        }
        const qsizetype valueStart = skipSpace(text, at + 1);
        const bool bare = valueStart < text.size() && text.at(valueStart) != '"' && text.at(valueStart) != '{'
            && text.at(valueStart) != '[';
        const qsizetype end = bare ? bareValueEnd(text, valueStart) : valueEnd(text, valueStart);
        if (end < 0)
            return object;
        const QJsonDocument one
            = QJsonDocument::fromJson(QByteArray("{") + text.mid(keyStart, end - keyStart) + QByteArray("}"));
        if (one.isObject()) {
            const QJsonObject part = one.object();
            for (auto it = part.begin(); it != part.end(); ++it)
                object.insert(it.key(), it.value());
        }
        at = skipSpace(text, end);
        if (at >= text.size() || text.at(at) == '}')
            return object;
        if (text.at(at) == ',') {
            ++at;
        } else if (text.at(at) != '"') {
            // Whatever follows the value up to the next member is part of the damage.
            at = nextMember(text, at);
            if (at < 0)
                return object;
        }
        // A '"' right after a value is the next member, its comma missing.
    }
}

} // namespace UserDefaultsLocal

std::optional<QString> UserDefaults::State::keepDamaged(const QByteArray& bytes) const
{
    for (int number = 1; number < 1000; ++number) {
        const QString copy = number == 1
            ? filePath + QStringLiteral(".damaged")
            : filePath + QLatin1Char('.') + QString::number(number) + QStringLiteral(".damaged");
        const int result = AtomicFile::createNew(copy, bytes, AtomicFile::OwnerOnly);
        if (result == 0)
            return copy;
        if (result != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

void UserDefaults::State::rewriteIfDamaged()
{
    if (pendingRewrite)
        save();
    pendingRewrite = false;
}
