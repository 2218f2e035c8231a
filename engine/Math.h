#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

// The game's maths conventions. Space is left-handed: +X right, +Y up, +Z forward, so
// cross(up, forward) = right. Angles in the API are degrees; quaternions are glm's (x, y, z, w).
namespace hush::engine::Math {

inline constexpr float Deg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float Rad2Deg = 180.0f / std::numbers::pi_v<float>;

// Rotates by z around Z, then by x around X, then by y around Y: q = qY * qX * qZ.
// Positive yaw turns right, positive pitch looks down.
[[nodiscard]] glm::quat Euler(glm::vec3 degrees);

// Inverse of Euler with every angle wrapped into [0, 360); pitch lands in [0, 90] or [270, 360).
// At pitch +-90 the roll is folded into the yaw and read back as 0.
[[nodiscard]] glm::vec3 EulerAngles(const glm::quat& rotation);

[[nodiscard]] float Clamp(float value, float min, float max);
[[nodiscard]] int Clamp(int value, int min, int max);
[[nodiscard]] float Clamp01(float value);

// Every Lerp and Slerp clamps t to [0, 1]; only LerpUnclamped does not.
[[nodiscard]] float Lerp(float a, float b, float t);
[[nodiscard]] float LerpUnclamped(float a, float b, float t);
[[nodiscard]] glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t);
// Componentwise blend along the shorter arc, normalised: cheaper than Slerp, uneven angular speed.
[[nodiscard]] glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
// Constant angular speed along the shorter arc.
[[nodiscard]] glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// Treats a and b as directions: turns a towards b by t of the angle between them, and lerps the length.
[[nodiscard]] glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float t);

// Steps current towards target by at most maxDelta, never past it.
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta);

// Equal within a relative tolerance of 1e-6 (with a tiny absolute floor near zero).
[[nodiscard]] bool Approximately(float a, float b);

// Rounding halves to even: 10.5 -> 10, 11.5 -> 12, -10.5 -> -10. A zero result keeps the input's sign.
[[nodiscard]] float Round(float value);
// Round() as an int; NaN gives 0 and values beyond the int range saturate at its ends.
[[nodiscard]] int RoundToInt(float value);

// Maps an angle in degrees into (-180, 180]; pitch read back as 350 becomes -10 before clamping.
[[nodiscard]] float SignedAngle(float degrees);

// Heading of a direction around +Y in degrees, atan2(x, z): 0 along +Z, 90 along +X, in (-180, 180].
[[nodiscard]] float Heading(glm::vec3 direction);

// Rotation whose forward is `forward` and whose up is as close to `up` as possible; up is only a hint.
// A zero forward gives the identity; a forward colinear with up gives FromToRotation(+Z, forward).
[[nodiscard]] glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

// Shortest rotation that turns direction `from` onto direction `to`; identity if either is zero.
[[nodiscard]] glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);

[[nodiscard]] glm::vec3 Forward(const glm::quat& rotation);
[[nodiscard]] glm::vec3 Right(const glm::quat& rotation);
[[nodiscard]] glm::vec3 Up(const glm::quat& rotation);

}  // namespace hush::engine::Math
