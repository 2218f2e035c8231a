#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace hush::engine {

// A lock-free ring of samples between one producer thread and one consumer thread (the capture callback and the
// main thread; the main thread and the playback callback). The producer owns the write count, the consumer the
// read count; each publishes its own with release order and reads the other's with acquire order. Neither side
// locks or allocates.
// The capacity is rounded up to a power of two. When the consumer falls behind by a whole ring, the producer
// drops what does not fit and counts it: the samples already queued are never overwritten.
class SampleRing {
public:
    explicit SampleRing(std::size_t minimumCapacity)
        : _capacity(RoundUpToPowerOfTwo(minimumCapacity)),
          _mask(_capacity - 1),
          _samples(std::make_unique<float[]>(_capacity)) {}
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    [[nodiscard]] std::size_t Capacity() const { return _capacity; }

    // Producer side. Queues as many of `samples` as fit and returns that count; the rest are dropped.
    std::size_t Push(std::span<const float> samples) {
        const std::uint64_t write = _written.load(std::memory_order_relaxed);
        const std::uint64_t read = _read.load(std::memory_order_acquire);
        const std::size_t free = _capacity - static_cast<std::size_t>(write - read);
        const std::size_t count = samples.size() < free ? samples.size() : free;
        for (std::size_t i = 0; i < count; ++i) _samples[(write + i) & _mask] = samples[i];
        _written.store(write + count, std::memory_order_release);
        if (count < samples.size()) {
            _dropped.fetch_add(samples.size() - count, std::memory_order_relaxed);
        }
        return count;
    }

    // Consumer side. Hands every queued sample to `take` as at most two contiguous spans, oldest first, then
    // frees them. Returns the number taken.
    template <class Take>
    std::size_t Drain(Take&& take) {
        const std::uint64_t read = _read.load(std::memory_order_relaxed);
        const std::uint64_t write = _written.load(std::memory_order_acquire);
        const std::size_t count = static_cast<std::size_t>(write - read);
        if (count == 0) return 0;
        const std::size_t start = static_cast<std::size_t>(read & _mask);
        const std::size_t first = count < _capacity - start ? count : _capacity - start;
        take(std::span<const float>(&_samples[start], first));
        if (first < count) take(std::span<const float>(&_samples[0], count - first));
        _read.store(read + count, std::memory_order_release);
        return count;
    }

    // Consumer side. Moves up to out.size() of the oldest queued samples into `out` and returns the count.
    std::size_t Pop(std::span<float> out) {
        const std::uint64_t read = _read.load(std::memory_order_relaxed);
        const std::uint64_t write = _written.load(std::memory_order_acquire);
        const std::size_t queued = static_cast<std::size_t>(write - read);
        const std::size_t count = out.size() < queued ? out.size() : queued;
        for (std::size_t i = 0; i < count; ++i) out[i] = _samples[(read + i) & _mask];
        _read.store(read + count, std::memory_order_release);
        return count;
    }

    // Samples queued and not yet taken (any thread; a moment's view).
    [[nodiscard]] std::size_t QueuedCount() const {
        return static_cast<std::size_t>(_written.load(std::memory_order_acquire) -
                                        _read.load(std::memory_order_acquire));
    }

    // Samples the producer has queued since the ring was made (any thread).
    [[nodiscard]] std::uint64_t PushedCount() const { return _written.load(std::memory_order_acquire); }
    // Samples the producer had to drop because the ring was full (any thread).
    [[nodiscard]] std::uint64_t DroppedCount() const { return _dropped.load(std::memory_order_relaxed); }

private:
    static std::size_t RoundUpToPowerOfTwo(std::size_t value) {
        std::size_t capacity = 1;
        while (capacity < value) capacity <<= 1;
        assert(capacity > 0);
        return capacity;
    }

    const std::size_t _capacity;
    const std::size_t _mask;
    std::unique_ptr<float[]> _samples;
    // Apart from each other so that the two threads do not share a cache line for their counters.
    alignas(64) std::atomic<std::uint64_t> _written{0};
    alignas(64) std::atomic<std::uint64_t> _read{0};
    alignas(64) std::atomic<std::uint64_t> _dropped{0};
};

}  // namespace hush::engine
