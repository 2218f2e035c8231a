#pragma once

#include <cstddef>

namespace hush::engine::testing {

// Heap allocations made by this process through operator new since it started. Counting is off in
// sanitizer builds, whose allocator must not be replaced; IsCounting() tells.
[[nodiscard]] std::size_t AllocationCount();
[[nodiscard]] bool IsCounting();

}  // namespace hush::engine::testing
