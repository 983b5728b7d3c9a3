#include "TextExcerpt.h"

#include "KivShell/History/SQLiteDB.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TextExcerpt {

namespace {

// As snippet() allows; it also keeps every position sum far inside an int.
constexpr int maxTokens = 64;

struct Instance {
    int phrase;
    int offset; // in tokens
    int size; // the phrase's tokens
};

struct Token {
    int start; // in bytes
    int end;
};

// The tokens of the text up to position `last`, and the positions that begin a sentence: the
// first token, and every token after a "." or ":" that whitespace parts from it.
struct Reading {
    const char* text = nullptr;
    int last = 0;
    std::vector<Token> tokens;
    std::vector<int> sentenceStarts;
};

int readToken(void* context, int flags, const char*, int, int start, int end)
{
    if (flags & FTS5_TOKEN_COLOCATED)
        return SQLITE_OK;
    auto* reading = static_cast<Reading*>(context);
    const int position = static_cast<int>(reading->tokens.size());
    if (position == 0) {
        reading->sentenceStarts.push_back(0);
    } else {
        int before = start - 1;
        while (before >= 0
            && (reading->text[before] == ' ' || reading->text[before] == '\t' || reading->text[before] == '\n'
                || reading->text[before] == '\r'))
            --before;
        if (before != start - 1 && before >= 0
            && (reading->text[before] == '.' || reading->text[before] == ':'))
            reading->sentenceStarts.push_back(position);
    }
    reading->tokens.push_back(Token { start, end });
    // Stops the tokenizer: nothing after this position changes the excerpt.
    return position >= reading->last ? SQLITE_DONE : SQLITE_OK;
}

// The score of the `length` tokens from `from`: 1000 for each phrase seen there first, 1 for each
// further instance; and where a window around them would begin.
int score(
    const std::vector<Instance>& instances, int phrases, int from, int length, int columnSize, int* begin)
{
    std::vector<bool> seen(static_cast<size_t>(phrases), false);
    const qint64 end = static_cast<qint64>(from) + length;
    int total = 0;
    int first = -1;
    int last = 0;
    for (const Instance& instance : instances) {
        if (instance.offset < from || instance.offset >= end)
            continue;
        total += seen[static_cast<size_t>(instance.phrase)] ? 1 : 1000;
        seen[static_cast<size_t>(instance.phrase)] = true;
        if (first < 0)
            first = instance.offset;
        last = instance.offset + instance.size;
    }
    if (begin) {
        qint64 adjusted = first - (length - (last - first)) / 2;
        if (adjusted + length > columnSize)
            adjusted = columnSize - length;
        *begin = static_cast<int>(std::max<qint64>(adjusted, 0));
    }
    return total;
}

void excerpt(
    const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int count, sqlite3_value** values)
{
    if (count != 3) {
        sqlite3_result_error(result, "excerpt() takes a column, an ellipsis and a token count", -1);
        return;
    }
    const int column = sqlite3_value_int(values[0]);
    const char* ellipsisText = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    const std::string ellipsis = ellipsisText ? ellipsisText : "";
    const int length = sqlite3_value_int(values[2]);
    if (column < 0 || column >= api->xColumnCount(fts) || length < 1 || length > maxTokens) {
        sqlite3_result_error(result, "excerpt(): no such column, or a token count outside 1-64", -1);
        return;
    }
    const int phrases = api->xPhraseCount(fts);
    int instanceCount = 0;
    int rc = api->xInstCount(fts, &instanceCount);
    std::vector<Instance> instances;
    for (int index = 0; rc == SQLITE_OK && index < instanceCount; ++index) {
        int phrase = 0;
        int inColumn = 0;
        int offset = 0;
        rc = api->xInst(fts, index, &phrase, &inColumn, &offset);
        if (rc == SQLITE_OK && inColumn == column)
            instances.push_back(Instance { phrase, offset, api->xPhraseSize(fts, phrase) });
    }
    int columnSize = 0;
    if (rc == SQLITE_OK)
        rc = api->xColumnSize(fts, column, &columnSize);
    const char* text = nullptr;
    int bytes = 0;
    if (rc == SQLITE_OK)
        rc = api->xColumnText(fts, column, &text, &bytes);
    for (const Instance& instance : instances) {
        if (rc == SQLITE_OK && instance.offset > columnSize)
            rc = SQLITE_CORRUPT_VTAB;
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(result, rc);
        return;
    }
    if (!text) {
        sqlite3_result_null(result);
        return;
    }

    // No window starts after the last match, so the text after the window that would start there
    // is never read.
    Reading reading;
    reading.text = text;
    int lastMatch = 0;
    for (const Instance& instance : instances)
        lastMatch = std::max(lastMatch, instance.offset);
    reading.last = lastMatch + length - 1;
    reading.tokens.reserve(static_cast<size_t>(std::min(reading.last + 1, columnSize + 1)));
    rc = api->xTokenize(fts, text, bytes, &reading, readToken);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_result_error_code(result, rc);
        return;
    }

    // The window around a match with the most distinct phrases, then the most instances; the
    // window from the start of the match's sentence scores a bonus (a larger one at the start of
    // the text); the earliest of equal scores wins.
    int best = 0;
    int bestStart = 0;
    const std::vector<int>& starts = reading.sentenceStarts;
    for (const Instance& instance : instances) {
        int begin = 0;
        const int here = score(instances, phrases, instance.offset, length, columnSize, &begin);
        if (here > best) {
            best = here;
            bestStart = begin;
        }
        if (starts.empty() || columnSize <= length)
            continue;
        size_t sentence = 0;
        while (sentence + 1 < starts.size() && starts[sentence + 1] <= instance.offset)
            ++sentence;
        if (starts[sentence] < instance.offset) {
            const int opening = score(instances, phrases, starts[sentence], length, columnSize, nullptr)
                + (starts[sentence] == 0 ? 120 : 100);
            if (opening > best) {
                best = opening;
                bestStart = starts[sentence];
            }
        }
    }

    const int rangeEnd = bestStart + length - 1;
    const auto tokenCount = static_cast<int>(reading.tokens.size());
    std::string out;
    if (bestStart > 0)
        out += ellipsis;
    int copied
        = bestStart > 0 && bestStart < tokenCount ? reading.tokens[static_cast<size_t>(bestStart)].start : 0;
    if (rangeEnd < tokenCount) {
        const int end = reading.tokens[static_cast<size_t>(rangeEnd)].end;
        out.append(text + copied, static_cast<size_t>(std::max(end - copied, 0)));
        copied = std::max(copied, end);
    }
    if (rangeEnd >= columnSize - 1)
        out.append(text + copied, static_cast<size_t>(std::max(bytes - copied, 0)));
    else
        out += ellipsis;
    sqlite3_result_text(result, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool install(SQLiteDB& db)
{
    fts5_api* api = db.fullTextApi();
    return api && api->xCreateFunction(api, functionName, nullptr, excerpt, nullptr) == SQLITE_OK;
}

} // namespace TextExcerpt
