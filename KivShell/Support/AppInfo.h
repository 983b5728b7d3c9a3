#pragma once

#include <QString>

// The program's version texts for the About page, the settings footer and the update check.

// The release version ("1.0.0"); "1.0" when the program does not say.
QString shellVersionString();
// The build number; empty when the program does not say.
QString shellBuildString();
// The legal notice.
QString shellCopyrightString();
