/*
 * Compares the case first; version and page decide only between two `available` statuses.
 */
#include "KivShell/Updates/UpdateStatus.h"

bool UpdateStatus::operator==(const UpdateStatus& other) const
{
    if (kind != other.kind)
        return false;
    return kind != Kind::available || (version == other.version && url == other.url);
}
