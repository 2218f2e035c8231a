#pragma once

namespace hush {

// The number of scares released in the current game: what the win screen reports.
class IScareCounter {
public:
    virtual ~IScareCounter() = default;
    [[nodiscard]] virtual int AmountSpawnEntity() const = 0;
};

}  // namespace hush
