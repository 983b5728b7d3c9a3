#pragma once

class SQLiteDB;

// "excerpt(table, column, ellipsis, tokens)": the same text FTS5's snippet() gives for the column
// with empty highlight markers, read in one pass of the tokenizer that stops where the excerpt and
// the last match in the column end. snippet() tokenizes the whole column twice (once for the
// sentence starts, once to copy the text), most of the time of a search that shows many matches.
namespace TextExcerpt {

inline constexpr const char* functionName = "excerpt";

// Adds the function to the connection; false when the connection has no FTS5.
bool install(SQLiteDB& db);

} // namespace TextExcerpt
