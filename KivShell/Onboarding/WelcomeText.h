#pragma once

#include <QString>

// Texts of the onboarding window that are computed rather than written.
namespace WelcomeText {

// A text grab as the text step shows it: every run of white space becomes one blank, the ends are
// trimmed, and a text of more than 72 characters (as a reader counts them, so a letter with its
// combining marks is one) keeps its first 71 followed by "…".
QString shortenGrab(const QString& text);

inline constexpr int grabLimit = 72;

} // namespace WelcomeText
