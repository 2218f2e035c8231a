#pragma once

// Internal to engine/physics: the collision groups the world files its Bullet objects under.

namespace hush::engine {

// Collision groups: Bullet pairs two objects only when each one's group is in the other's mask. Level geometry
// never pairs with level geometry or level triggers, so the broadphase holds only pairs that can matter.
namespace Group {
constexpr int Level = 1 << 6;
constexpr int Dynamic = 1 << 7;
constexpr int Kinematic = 1 << 8;
constexpr int LevelTrigger = 1 << 9;
constexpr int BodyTrigger = 1 << 10;
constexpr int Ray = 1 << 11;
constexpr int Solids = Level | Dynamic | Kinematic;
constexpr int Triggers = LevelTrigger | BodyTrigger;
}  // namespace Group

inline int MaskOf(int group) {
    switch (group) {
    case Group::Level:
        return Group::Dynamic | Group::BodyTrigger | Group::Ray;
    case Group::Kinematic:
        return Group::Dynamic | Group::Triggers | Group::Ray;
    case Group::LevelTrigger:
        return Group::Dynamic | Group::Kinematic | Group::BodyTrigger | Group::Ray;
    default:  // dynamic bodies and the triggers they carry meet everything
        return Group::Solids | Group::Triggers | Group::Ray;
    }
}

}  // namespace hush::engine
