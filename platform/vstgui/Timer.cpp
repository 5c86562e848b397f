#include "platform/vstgui/Timer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CIdleTimer::Clock gClock = SteadyMilliseconds;
// Hosts may run editors of several instances on different threads: the list
// is shared under a lock, and each thread's pump fires its own timers only.
std::mutex gRunningMutex;
std::vector<CIdleTimer*>& Running()
{
    static std::vector<CIdleTimer*> timers;
    return timers;
}
// The threads inside a pump. No thread_local: a plug-in module holding
// thread-local storage can outlive its unloading in threads of the host.
std::vector<std::thread::id>& Pumping()
{
    static std::vector<std::thread::id> threads;
    return threads;
}

} // namespace

CIdleTimer::CIdleTimer(Callback callback, void* owner, uint32_t intervalMs)
    : callback(callback), owner(owner), interval(intervalMs > 0 ? intervalMs : 1), due(0),
      running(false)
{
}

CIdleTimer::~CIdleTimer()
{
    stop();
}

bool CIdleTimer::start()
{
    if (running)
        return true;
    running = true;
    due = now() + interval;
    thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(gRunningMutex);
    Running().push_back(this);
    return true;
}

bool CIdleTimer::stop()
{
    if (!running)
        return false;
    running = false;
    std::lock_guard<std::mutex> lock(gRunningMutex);
    auto& timers = Running();
    timers.erase(std::find(timers.begin(), timers.end(), this));
    return true;
}

void CIdleTimer::pump()
{
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(gRunningMutex);
        auto& pumping = Pumping();
        if (std::find(pumping.begin(), pumping.end(), self) != pumping.end())
            return;
        pumping.push_back(self);
    }
    struct Guard {
        std::thread::id self;
        ~Guard()
        {
            std::lock_guard<std::mutex> lock(gRunningMutex);
            auto& pumping = Pumping();
            pumping.erase(std::find(pumping.begin(), pumping.end(), self));
        }
    } guard{self};
    // A copy, so that callbacks may start and stop timers; each is checked
    // again before it fires. Timers of other threads are theirs to fire.
    std::vector<CIdleTimer*> timers;
    {
        std::lock_guard<std::mutex> lock(gRunningMutex);
        for (CIdleTimer* t : Running())
            if (t->thread == self)
                timers.push_back(t);
    }
    for (CIdleTimer* t : timers) {
        {
            std::lock_guard<std::mutex> lock(gRunningMutex);
            auto& live = Running();
            if (std::find(live.begin(), live.end(), t) == live.end())
                continue;
        }
        uint64_t at = now();
        if (at < t->due)
            continue;
        // Missed firings are dropped: one call however late the pump is.
        t->due = at + t->interval;
        if (t->callback)
            t->callback(t->owner);
    }
}

void CIdleTimer::setClock(Clock clock)
{
    gClock = clock ? clock : SteadyMilliseconds;
}

uint64_t CIdleTimer::now()
{
    return gClock();
}
