#include "ThreadPolicy.h"

#include <cerrno>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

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

namespace {

constexpr int backgroundNice = 19;

} // namespace

bool runAsBackground()
{
    // On Linux the nice value belongs to the thread named by its id, not to the whole process.
    const bool lowered = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), backgroundNice) == 0;
    return runAsBatch() && lowered;
}

bool isBackground()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno == 0 && nice == backgroundNice && isBatch();
}

} // namespace ThreadPolicy
