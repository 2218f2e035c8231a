#pragma once

#include "core/LaunchOptions.h"
#include "engine/Component.h"

namespace hush {

// Keeps its object (a debug panel) only in a run launched for debugging; elsewhere it switches the object off
// when it wakes.
class DebugOnly final : public engine::Component {
public:
    void Initialize(LaunchOptions& launch) { _launch = &launch; }
    void Awake() override;

private:
    LaunchOptions* _launch = nullptr;
};

}  // namespace hush
