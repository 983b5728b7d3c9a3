#include "MemoryRelief.h"

#include <malloc.h>

namespace MemoryRelief {

void release()
{
    ::malloc_trim(0);
}

} // namespace MemoryRelief
