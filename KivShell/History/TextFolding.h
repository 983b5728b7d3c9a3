#pragma once

#include <QList>
#include <QString>

// One way of comparing texts for the user's searches, shared by the search window's highlights
// and Home's text filter: case, accents and other combining marks are ignored, "đ" is "d", and a
// precomposed letter equals its decomposed form. Matches are reported as ranges of the original
// text, so that "cong" marks all of "Cộng", whether that word is stored composed or decomposed.
namespace TextFolding {

struct Range {
    int start = 0;
    int length = 0;
    bool operator==(const Range&) const = default;
};

// The folded form of a text: lower case, without marks, "đ"/"Đ" as "d".
QString fold(const QString& text);

// Every hit of `needle` in `haystack`, left to right, each search going on from the end of the
// previous hit; a hit covers whole letters of `haystack`, marks that follow them included. An
// empty (or marks-only) needle has no hits.
QList<Range> find(const QString& haystack, const QString& needle);

bool contains(const QString& haystack, const QString& needle);

} // namespace TextFolding
