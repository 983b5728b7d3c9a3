/*
 * Decodes both literals as UTF-8 before Lang::pick chooses one of them.
 */
#include "KivPlus/Shared/PlusLang.h"

#include "KivKit/Language/Lang.h"

namespace PlusLang {

QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

} // namespace PlusLang
