#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace dt::mixer_detail {

// A bounded single-producer, single-consumer queue.  Its slots are made
// once; pushing and popping move values in and out without allocating, so
// the audio thread may use either end.
template <typename T> class SpscRing {
public:
    explicit SpscRing(size_t capacity) : slots_(new T[capacity + 1]), size_(capacity + 1) { }

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer side.  False when the queue is full; the value is then left
    // untouched.
    bool push(T&& value)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = advance(tail);
        if (next == head_.load(std::memory_order_acquire))
            return false;
        slots_[tail] = std::move(value);
        tail_.store(next, std::memory_order_release);
        return true;
    }

    bool full() const
    {
        return advance(tail_.load(std::memory_order_relaxed)) == head_.load(std::memory_order_acquire);
    }

    // Consumer side.  The front slot belongs to the consumer until pop(), so
    // it may note things in it while it waits.
    T* front()
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        return &slots_[head];
    }

    // Removes the front value; the slot keeps whatever was left in it
    // after the consumer moved from it.
    void pop()
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        head_.store(advance(head), std::memory_order_release);
    }

    bool pop(T& out)
    {
        T* value = front();
        if (!value)
            return false;
        out = std::move(*value);
        pop();
        return true;
    }

private:
    size_t advance(size_t index) const { return index + 1 == size_ ? 0 : index + 1; }

    std::unique_ptr<T[]> slots_;
    const size_t size_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

} // namespace dt::mixer_detail
