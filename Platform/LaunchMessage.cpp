#include "LaunchMessage.h"

#include "HandOverClient.h"

#include <cstring>

namespace LaunchMessageLocal {

bool isAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUnreserved(unsigned char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c)
{
    return c != 0 && std::strchr("!$&'()*+,;=", c) != nullptr;
}

// Length of the scheme the argument starts with ("vantle" in "vantle://…"), or 0 without one.
std::size_t schemeLength(const char* argument)
{
    if (!isAlpha(static_cast<unsigned char>(argument[0])))
        return 0;
    std::size_t i = 1;
    for (;; ++i) {
        const auto c = static_cast<unsigned char>(argument[i]);
        if (c == ':')
            return i;
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
}

// A host of plain labels ("grab", "ocr", "example.com"); empty is allowed. A label of more than
// 63 letters is no host name to a strict reader.
bool isPlainHost(const char* host, std::size_t count)
{
    constexpr std::size_t longestLabel = 63;
    std::size_t label = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (c == '.') {
            if (label == 0 || host[i - 1] == '-')
                return false;
            label = 0;
        } else if (isAlpha(c) || isDigit(c) || (c == '-' && label > 0)) {
            if (++label > longestLabel)
                return false;
        } else {
            return false;
        }
    }
    return count == 0 || (label > 0 && host[count - 1] != '-');
}

// Whether the link is read the same by any strict reader: only characters a link may carry as
// they are, percent escapes that are complete, one fragment at most, and a plain host.
bool isPlainLink(const char* link, std::size_t scheme)
{
    const char* rest = link + scheme + 1;
    if (rest[0] == '/' && rest[1] == '/') {
        const char* host = rest + 2;
        const std::size_t hostLength = std::strcspn(host, "/?#");
        if (!isPlainHost(host, hostLength))
            return false;
        rest = host + hostLength;
    }
    bool inFragment = false;
    for (const char* p = rest; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '%') {
            if (!isHex(static_cast<unsigned char>(p[1])) || !isHex(static_cast<unsigned char>(p[2])))
                return false;
            p += 2;
        } else if (c == '#') {
            if (inFragment)
                return false;
            inFragment = true;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':' && c != '@' && c != '/' && c != '?') {
            return false;
        }
    }
    return true;
}

// Whether the text is printable and valid UTF-8 (no control characters, no stray bytes).
bool isPrintableUtf8(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return false;
            ++p;
            continue;
        }
        int following = 0;
        unsigned int codePoint = 0;
        if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            following = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            following = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            following = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        for (int i = 1; i <= following; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        const unsigned int smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[following] || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || (codePoint >= 0x80 && codePoint < 0xA0))
            return false;
        p += following + 1;
    }
    return true;
}

} // namespace LaunchMessageLocal

bool LaunchMessage::append(const char* bytes, std::size_t count)
{
    if (count > capacity - length)
        return false;
    std::memcpy(text + length, bytes, count);
    length += count;
    return true;
}

bool LaunchMessage::build(int argc, const char* const* argv, const char* workingDirectory)
{
    length = 0;
    if (!append(HandOverClient::header, std::strlen(HandOverClient::header)))
        return false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] == '\0' || argument[0] == '-')
            continue;
        if (!LaunchMessageLocal::isPrintableUtf8(argument))
            return false;
        // A scheme of one letter would be a drive, not a link.
        const bool link = LaunchMessageLocal::schemeLength(argument) > 1;
        if (!(link ? appendLink(argument) : appendFile(argument, workingDirectory)) || !append("\n", 1))
            return false;
    }
    return append("\n", 1);
}

bool LaunchMessage::appendLink(const char* argument)
{
    // A link that a strict reader could refuse would become a file path there: leave it to it.
    if (!LaunchMessageLocal::isPlainLink(argument, LaunchMessageLocal::schemeLength(argument)))
        return false;
    return append(argument, std::strlen(argument));
}

bool LaunchMessage::appendFile(const char* argument, const char* workingDirectory)
{
    // A path starting with ':' names a resource to the full program, not a file here.
    if (argument[0] == ':')
        return false;
    if (argument[0] != '/'
        && (workingDirectory[0] != '/' || !LaunchMessageLocal::isPrintableUtf8(workingDirectory)))
        return false;
    // The absolute path, cleaned: no empty or "." parts, ".." taking the part before it away.
    char path[4096];
    std::size_t pathLength = 0;
    const char* sources[] = { argument[0] == '/' ? "" : workingDirectory, argument };
    for (const char* source : sources) {
        const char* p = source;
        while (*p) {
            while (*p == '/')
                ++p;
            const std::size_t part = std::strcspn(p, "/");
            if (part == 0)
                break;
            if (part == 1 && p[0] == '.') {
            } else if (part == 2 && p[0] == '.' && p[1] == '.') {
                if (pathLength == 0)
                    return false; // above the root
                while (path[pathLength - 1] != '/')
                    --pathLength;
                --pathLength;
            } else {
                if (pathLength + 1 + part >= sizeof path)
                    return false;
                path[pathLength++] = '/';
                std::memcpy(path + pathLength, p, part);
                pathLength += part;
            }
            p += part;
        }
    }
    if (pathLength == 0)
        path[pathLength++] = '/';

    if (!append("file://", 7))
        return false;
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < pathLength; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // What a file link carries as it stands (brackets too), the rest escaped.
        if (LaunchMessageLocal::isUnreserved(c) || LaunchMessageLocal::isSubDelimiter(c)
            || (c != 0 && std::strchr("/:@[]", c) != nullptr)) {
            if (!append(path + i, 1))
                return false;
        } else {
            const char escaped[] = { '%', digits[c >> 4], digits[c & 0xF] };
            if (!append(escaped, 3))
                return false;
        }
    }
    return true;
}
