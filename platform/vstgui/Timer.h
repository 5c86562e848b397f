#pragma once
// Timers that the host's idle drives: nothing runs on a thread of its own.
// The window back end (or the host's idle call) calls CIdleTimer::pump about
// every 50 ms, and each running timer whose interval has passed fires once.
// A timer runs on the thread that started it: only that thread's pump fires
// it, and only that thread stops it.
#include <cstdint>
#include <thread>

class CIdleTimer {
public:
    typedef void (*Callback)(void* owner);
    typedef uint64_t (*Clock)();   // milliseconds, never going back

    CIdleTimer(Callback callback, void* owner, uint32_t intervalMs);
    ~CIdleTimer();
    CIdleTimer(const CIdleTimer&) = delete;
    CIdleTimer& operator=(const CIdleTimer&) = delete;

    // Starts the timer; the first firing is one interval from now. A running
    // timer is left as it is. Returns whether it runs.
    bool start();
    // False when it was not running.
    bool stop();
    bool isRunning() const { return running; }
    uint32_t getInterval() const { return interval; }

    // Fires every due timer once, in the order they were started. A timer
    // that a callback stops or starts takes effect at once; a pump from inside
    // a callback does nothing.
    static void pump();
    // The clock the timers read; null restores the steady clock.
    static void setClock(Clock clock);
    static uint64_t now();

private:
    Callback callback;
    void* owner;
    uint32_t interval;
    uint64_t due;
    bool running;
    std::thread::id thread;
};
