#pragma once

#include "KivKit/Language/Lang.h"

#include <QString>

// Qt's own texts (the open and save panels, standard buttons, the text fields' menu) in the
// interface language: Qt's translation catalogue for it where one is installed, else our own table
// of those texts. Follows the interface language from then on. Main thread.
namespace QtTranslations {

// Installs the texts for the current interface language and follows its changes; the file
// dialog's size, type and date columns follow it too (FileListTexts).
void follow();
// Installs the texts for `language` (English: Qt's own, nothing installed).
void apply(AppLanguage language);

// Our own Vietnamese for one of Qt's texts (its context and source text as Qt names them); empty
// when the table has none.
QString builtInVietnamese(const char* context, const char* sourceText);

} // namespace QtTranslations
