#include "core/TickClock.h"

#include <atomic>
#include <chrono>

namespace brv {

namespace {
uint32_t SystemTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
std::atomic<TickSource> tickSource{nullptr};
} // namespace

void SetTickSource(TickSource source) { tickSource = source; }

uint32_t CurrentTick()
{
    TickSource source = tickSource.load();
    return source ? source() : SystemTick();
}

} // namespace brv
