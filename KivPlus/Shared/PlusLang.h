#pragma once

#include <QString>

// The extra tools write their English and Vietnamese texts side by side as UTF-8 literals.
namespace PlusLang {

// The text of the interface's current language. Main thread.
QString pick(const char* en, const char* vi);

} // namespace PlusLang
