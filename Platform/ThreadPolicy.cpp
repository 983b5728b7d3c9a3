#include "ThreadPolicy.h"

#include <pthread.h>
#include <sched.h>

namespace ThreadPolicy {

bool runAsBatch()
{
#ifdef SCHED_BATCH
    sched_param parameters {};
    parameters.sched_priority = 0;
    return ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters) == 0;
#else
    return false;
#endif
}

bool isBatch()
{
#ifdef SCHED_BATCH
    int policy = 0;
    sched_param parameters {};
    return ::pthread_getschedparam(::pthread_self(), &policy, &parameters) == 0 && policy == SCHED_BATCH;
#else
    return false;
#endif
}

bool runAsIdle()
{
#ifdef SCHED_IDLE
    sched_param parameters {};
    parameters.sched_priority = 0;
    return ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &parameters) == 0;
#else
    return false;
#endif
}

bool isIdle()
{
#ifdef SCHED_IDLE
    int policy = 0;
    sched_param parameters {};
    return ::pthread_getschedparam(::pthread_self(), &policy, &parameters) == 0 && policy == SCHED_IDLE;
#else
    return false;
#endif
}

} // namespace ThreadPolicy
