/*
 * Checks where the planner puts our windows back into a stacking after they have been away, and
 * which raises get them there. Each row writes the stackings as strings, which helpers turn into
 * lists of window ids and back, so a failure reads as letters. Both planner calls get the same
 * four inputs: placed gives the whole stacking wanted, raises the windows to lift, in order.
 */
#include "Platform/X11RestackPlan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A stacking written bottom to top, one letter a window: capitals are ours, small letters other
// programs' windows.
QList<quint64> stacking(const std::string& letters)
{
    QList<quint64> windows;
    for (const char letter : letters)
        windows.append(static_cast<unsigned char>(letter));
    return windows;
}

std::string letters(const QList<quint64>& windows)
{
    std::string text;
    for (const quint64 window : windows)
        text += static_cast<char>(window);
    return text;
}

QSet<quint64> oursIn(const std::string& text)
{
    QSet<quint64> ours;
    for (const char letter : text) {
        // The cast keeps the argument in the range std::isupper accepts and gives the same id as
        // stacking does, so 'S' is window 83 in both.
        if (std::isupper(static_cast<unsigned char>(letter)))
            ours.insert(static_cast<unsigned char>(letter));
    }
    return ours;
}

TEST(X11RestackPlanTest, OursGoBackToTheirOldPlacesByRaisesOnly)
{
    struct Row {
        const char* name;
        std::string before, now;
        std::string opened; // windows of ours that came up meanwhile
        std::string placed, raised;
    };
    const Row rows[] = {
        { "not yet back: both raised in their old order", "dSH", "d", "", "dSH", "SH" },
        { "back in the wrong order: only the upper one is raised", "dSH", "dHS", "", "dSH", "H" },
        { "three of ours", "dABC", "dCAB", "", "dABC", "C" },
        { "all in place: nothing to do", "dSH", "dSH", "", "dSH", "" },
        { "between other programs' windows, which are raised back over ours", "aSbH", "ab", "", "aSbH",
            "SbH" },
        { "a window above ours went away", "aSbH", "a", "", "aSH", "SH" },
        { "another program reordered its windows: ours keep their order", "aSbHc", "cba", "", "cSHba",
            "SHba" },
        { "a panel above everything stays above", "dABt", "dt", "", "dABt", "ABt" },
        { "never above another program's window that came up meanwhile", "aSbH", "aeb", "", "aSHeb", "SHeb" },
        { "under the window the capture opened", "dSH", "dE", "E", "dSHE", "SHE" },
        { "under the window the capture opened, still on its way", "dSH", "d", "E", "dSHE", "SHE" },
        { "the window the capture opened goes on top wherever it landed", "aSH", "Ea", "E", "aSHE", "SHE" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken from the old stacking alone: S and H count as ours even when now is just d, while
        // a new E reaches the planner as ours only through opened.
        const QSet<quint64> ours = oursIn(row.before);
        const QList<quint64> before = stacking(row.before), now = stacking(row.now),
                             opened = stacking(row.opened);
        EXPECT_EQ(letters(X11RestackPlan::placed(before, now, ours, opened)), row.placed);
        // A raise moves a window to the very top, so the order counts. From ab, raising S, b and H
        // gives abS, then aSb, then aSbH.
        EXPECT_EQ(letters(X11RestackPlan::raises(before, now, ours, opened)), row.raised);
    }
}

} // namespace
