/*
 * Holds the one hook table, built on first use, initially empty.
 */
#include "KivEditor/EditorHooks.h"

EditorHooks& EditorHooks::shared()
{
    static EditorHooks hooks;
    return hooks;
}
