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

// The flag that announces changed values to the audio thread, which clears it
// when its recomputation has read them. Every raise is also counted, so that a
// raise that lands while the recomputation runs, and would be lost with the
// clear that ends it, can be told and kept.
class ChangeFlag {
public:
    ChangeFlag(bool v = false) : value(v), raises(0) {}
    ChangeFlag(const ChangeFlag&) = delete;
    ChangeFlag& operator=(const ChangeFlag&) = delete;
    ChangeFlag& operator=(bool v)
    {
        if (v)
            raises.fetch_add(1);
        value.store(v, std::memory_order_release);
        return *this;
    }
    operator bool() const { return value.load(std::memory_order_acquire); }
    // How often the flag has been raised, modulo 2^32.
    unsigned Raises() const { return raises.load(); }
private:
    std::atomic<bool> value;
    std::atomic<unsigned> raises;
};

// A value that one thread stores while another loads it, where only the
// value itself matters: what it announces is published through a flag. Reads
// and writes are relaxed and lock-free; copies copy the current value.
template <typename T>
class RelaxedAtomic {
    static_assert(std::atomic<T>::is_always_lock_free, "must be lock-free");

public:
    RelaxedAtomic(T v = T()) : value(v) {}
    RelaxedAtomic(const RelaxedAtomic& other) : value(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) { store(other.load()); return *this; }
    RelaxedAtomic& operator=(T v) { store(v); return *this; }
    operator T() const { return load(); }
    T load() const { return value.load(std::memory_order_relaxed); }
    void store(T v) { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

} // namespace brv
