/*
 * Holds one table of tool entries, built on first use.
 */
#include "KivPlus/PlusTools.h"

PlusTools& PlusTools::shared()
{
    static PlusTools tools;
    return tools;
}
