#pragma once
#include <atomic>

namespace brv {

// A bool shared between the audio and user-interface threads. Stores publish
// (release) the values written before them; reads acquire them.
class AtomicFlag {
public:
    AtomicFlag(bool v = false) : value(v) {}
    AtomicFlag(const AtomicFlag&) = delete;
    AtomicFlag& operator=(const AtomicFlag&) = delete;
    AtomicFlag& operator=(bool v) { value.store(v, std::memory_order_release); return *this; }
    operator bool() const { return value.load(std::memory_order_acquire); }
    // Clears the flag and returns whether it was set.
    bool Exchange(bool v) { return value.exchange(v, std::memory_order_acq_rel); }
private:
    std::atomic<bool> value;
};

} // namespace brv
