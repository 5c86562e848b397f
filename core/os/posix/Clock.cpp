/*
 * Derives the millisecond tick from the monotonic clock, which wall-clock jumps do not move.
 */
#include "core/os/OSServices.h"

#include <time.h>

namespace brv::os {

uint32_t TickCount()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

} // namespace brv::os
