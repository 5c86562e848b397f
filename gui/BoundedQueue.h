#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace brv {

// A fixed-capacity queue that any number of threads may push to and pop from
// without a lock or an allocation (each cell carries a sequence number that
// tells whose turn it is). Push fails when the queue is full.
template <typename T, size_t Capacity>
class BoundedQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                  "capacity must be a power of two");

public:
    BoundedQueue()
    {
        for (size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    bool Push(const T& item)
    {
        size_t pos;
        Cell* cell = Claim(tail, 0, pos);
        if (!cell)
            return false;
        cell->item = item;
        cell->sequence.store(pos + 1, std::memory_order_release);
        return true;
    }

    bool Pop(T& item)
    {
        size_t pos;
        Cell* cell = Claim(head, 1, pos);
        if (!cell)
            return false;
        item = cell->item;
        cell->sequence.store(pos + Capacity, std::memory_order_release);
        return true;
    }

    static constexpr size_t capacity = Capacity;

private:
    struct Cell {
        std::atomic<size_t> sequence;
        T item;
    };

    // Moves `cursor` past the next cell whose sequence reads its position plus
    // `lag` (0: free for a push, 1: filled for a pop) and returns that cell
    // with its position; null when the cursor's cell is not ready.
    Cell* Claim(std::atomic<size_t>& cursor, size_t lag, size_t& pos)
    {
        pos = cursor.load(std::memory_order_relaxed);
        for (;;) {
            Cell* cell = &cells[pos & (Capacity - 1)];
            size_t seq = cell->sequence.load(std::memory_order_acquire);
            intptr_t turn = intptr_t(seq) - intptr_t(pos + lag);
            if (turn == 0) {
                if (cursor.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                    return cell;
            } else if (turn < 0) {
                return nullptr;
            } else {
                pos = cursor.load(std::memory_order_relaxed);
            }
        }
    }

    Cell cells[Capacity];
    alignas(64) std::atomic<size_t> tail{0};
    alignas(64) std::atomic<size_t> head{0};
};

} // namespace brv
