/*
 * Checks that the sample ring loses, repeats or reorders nothing on its way from a pushing to a
 * draining thread, and that a full ring keeps what it holds. Push returns how many samples it
 * took; Drain hands the queued ones to a callback as spans and returns their number. The second
 * test stays on one thread, so positions in the storage can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/microphone/SampleRing.h"

namespace hush::engine {
namespace {

TEST(SampleRing, HandsOverEverySampleInOrderWhileAProducerThreadPushes) {
    // Sample values count up; floats hold every integer below 2^24 exactly.
    constexpr std::uint32_t total = 3'000'000;
    SampleRing ring(1000);
    ASSERT_EQ(ring.Capacity(), 1024u);
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        std::vector<float> chunk;
        std::uint32_t next = 0;
        std::uint32_t seed = 12345;
        while (next < total) {
            seed = seed * 1664525u + 1013904223u;
            // The varied sizes make chunks cross the end of the storage at changing places; the
            // last one is trimmed to end at total.
            const std::uint32_t size = std::min<std::uint32_t>(1 + (seed >> 24), total - next);  // 1 … 256
            chunk.clear();
            for (std::uint32_t i = 0; i < size; ++i) chunk.push_back(static_cast<float>(next + i));
            // What did not fit is offered again, as a device would never do; here every sample must arrive.
            std::size_t sent = 0;
            while (sent < chunk.size()) {
                sent += ring.Push(std::span<const float>(chunk).subspan(sent));
                if (sent < chunk.size()) std::this_thread::yield();
            }
            next += size;
        }
        producerDone.store(true);
    });
    std::uint32_t expected = 0;
    std::uint32_t mismatches = 0;
    while (expected < total) {
        // Read before draining: once it is true, every sample is already in the ring, so an empty
        // drain proves a loss. Read afterwards, a producer finishing between the two calls would
        // look like one.
        const bool finished = producerDone.load();
        const std::size_t drained = ring.Drain([&](std::span<const float> samples) {
            for (const float sample : samples) {
                if (sample != static_cast<float>(expected)) ++mismatches;
                ++expected;
            }
        });
        if (finished && drained == 0) break;  // samples went missing: fail rather than wait for ever
    }
    producer.join();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(expected, total);
    EXPECT_EQ(ring.PushedCount(), total);
    EXPECT_EQ(ring.Drain([](std::span<const float>) {}), 0u) << "nothing is left over or doubled";
}

TEST(SampleRing, AFullRingDropsWhatDoesNotFitAndKeepsWhatIsQueued) {
    SampleRing ring(4);
    const std::vector<float> first = {1, 2, 3};
    const std::vector<float> second = {4, 5, 6};
    EXPECT_EQ(ring.Push(first), 3u);
    // Three of the four places are taken, so only the 4 fits; 5 and 6 are dropped.
    EXPECT_EQ(ring.Push(second), 1u);
    EXPECT_EQ(ring.DroppedCount(), 2u);
    std::vector<float> drained;
    EXPECT_EQ(ring.Drain([&](std::span<const float> samples) {
        drained.insert(drained.end(), samples.begin(), samples.end());
    }),
              4u);
    EXPECT_EQ(drained, (std::vector<float>{1, 2, 3, 4}));

    // Four samples have passed through four places, so this push starts at the first place again
    // and lies in one piece.
    EXPECT_EQ(ring.Push(second), 3u);
    std::vector<std::size_t> spans;
    drained.clear();
    ring.Drain([&](std::span<const float> samples) {
        spans.push_back(samples.size());
        drained.insert(drained.end(), samples.begin(), samples.end());
    });
    EXPECT_EQ(drained, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(spans, (std::vector<std::size_t>{3}));
    // These straddle the end of the storage and come back as two spans, oldest first.
    EXPECT_EQ(ring.Push(first), 3u);
    spans.clear();
    drained.clear();
    ring.Drain([&](std::span<const float> samples) {
        spans.push_back(samples.size());
        drained.insert(drained.end(), samples.begin(), samples.end());
    });
    EXPECT_EQ(drained, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(spans, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace hush::engine
