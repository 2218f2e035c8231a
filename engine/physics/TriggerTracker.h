#pragma once

// Internal to engine/physics: which trigger pairs touch, step after step.

#include <LinearMath/btTransform.h>

#include <cstdint>
#include <vector>

class btCollisionWorld;

namespace hush::engine {

struct ColliderRecord;

struct TriggerMessage {
    bool Enter = false;
    // The earlier-joined collider first.
    ColliderRecord* First = nullptr;
    ColliderRecord* Second = nullptr;
};

// Keeps the set of trigger pairs touching as of the last step and turns each step's set into enter and exit
// messages. A pair counts when at least one side is a trigger, at least one belongs to a body, they are not of
// the same body, and the narrow phase finds them touching (penetration or contact, not bounding boxes).
class TriggerTracker {
public:
    TriggerTracker();

    // Candidates are the broadphase pairs of `world` (whose bounds must be current); fills Messages():
    // every exit, then every enter, each in pair order.
    void Update(btCollisionWorld& world);
    [[nodiscard]] const std::vector<TriggerMessage>& Messages() const { return _messages; }
    // Drops the collider's pairs without a message (it left the world).
    void Forget(const ColliderRecord& record);
    // The collider's shape was rebuilt: its pairs are tested anew even where nothing moved.
    void Invalidate(const ColliderRecord& record);
    [[nodiscard]] int TouchingCount() const { return static_cast<int>(_touching.size()); }

private:
    struct Pair {
        std::uint64_t Key = 0;
        ColliderRecord* First = nullptr;
        ColliderRecord* Second = nullptr;
    };

    // A pair's last narrow-phase answer and the poses it was found at: the same poses give the same answer, so
    // a kinematic body at rest in a volume costs a comparison, not a shape test.
    struct Tested {
        std::uint64_t Key = 0;
        btTransform First;
        btTransform Second;
        bool Touching = false;
    };

    void Consider(btCollisionWorld& world, ColliderRecord& a, ColliderRecord& b);
    [[nodiscard]] bool Touching(btCollisionWorld& world, std::uint64_t key, const ColliderRecord& first,
                                const ColliderRecord& second);

    // All sorted by key; the capacity stays, so a steady step allocates nothing.
    std::vector<Pair> _touching;
    std::vector<Pair> _found;
    // Last step's tests, and this step's as they are made.
    std::vector<Tested> _tested;
    std::vector<Tested> _testing;
    std::vector<TriggerMessage> _messages;
};

}  // namespace hush::engine
