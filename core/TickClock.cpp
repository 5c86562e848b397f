/*
 * Gives ticks from an installable source, or from the system clock when none is set.
 */
#include "core/TickClock.h"

#include "core/os/OSServices.h"

#include <atomic>

namespace brv {

namespace {
std::atomic<TickSource> tickSource{nullptr};
} // namespace

void SetTickSource(TickSource source) { tickSource = source; }

uint32_t CurrentTick()
{
    // One load, so the null check and the call use the same pointer even during a swap.
    TickSource source = tickSource.load();
    return source ? source() : os::TickCount();
}

} // namespace brv
