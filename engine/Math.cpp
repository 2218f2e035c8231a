#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hush::engine::Math {

namespace {

constexpr glm::vec3 UnitX(1.0f, 0.0f, 0.0f);
constexpr glm::vec3 UnitY(0.0f, 1.0f, 0.0f);
constexpr glm::vec3 UnitZ(0.0f, 0.0f, 1.0f);

// Below this squared length a vector has no usable direction.
constexpr float DirectionEpsilonSq = 1e-12f;

float WrapDegrees360(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const auto result = static_cast<float>(wrapped);
    // A value a hair below 360 rounds up to 360.0f; it means 0.
    return result >= 360.0f ? 0.0f : result;
}

glm::vec3 AnyPerpendicular(glm::vec3 direction) {
    const glm::vec3 axis = std::abs(direction.x) < 0.9f ? UnitX : UnitY;
    return glm::normalize(glm::cross(axis, direction));
}

}  // namespace

glm::quat Euler(glm::vec3 degrees) {
    const glm::vec3 radians = degrees * Deg2Rad;
    return glm::angleAxis(radians.y, UnitY) * glm::angleAxis(radians.x, UnitX) * glm::angleAxis(radians.z, UnitZ);
}

glm::vec3 EulerAngles(const glm::quat& rotation) {
    // Worked in double from the matrix R = Ry * Rx * Rz; R(row, col) is glm's m[col][row].
    const glm::dquat q = glm::normalize(glm::dquat(rotation));
    const glm::dmat3 m = glm::mat3_cast(q);
    const auto r = [&m](int row, int col) { return m[col][row]; };

    // R(1,2) = -sin(x) and |cos(x)| = hypot(R(0,2), R(2,2)); atan2 keeps precision near +-90 where asin does not.
    const double cosX = std::hypot(r(0, 2), r(2, 2));
    const double x = std::atan2(-r(1, 2), cosX);
    double y = 0.0;
    double z = 0.0;
    // Below this, float noise in the matrix swamps R(0,2), R(2,2), R(1,0) and R(1,1) (all scaled by cos(x)).
    if (cosX > 1e-4) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {
        // Gimbal lock: only y - z (looking down) or y + z (looking up) is defined; keep z = 0.
        // Row 0 is (cos(y -+ z), +-sin(y -+ z), 0).
        y = r(1, 2) < 0.0 ? std::atan2(r(0, 1), r(0, 0)) : std::atan2(-r(0, 1), r(0, 0));
    }
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    return {WrapDegrees360(x * toDegrees), WrapDegrees360(y * toDegrees), WrapDegrees360(z * toDegrees)};
}

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * Clamp01(t); }

glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
    t = Clamp01(t);
    const glm::quat target = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + target * t);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    // glm's slerp already flips b onto the shorter arc.
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float t) {
    t = Clamp01(t);
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    const float length = LerpUnclamped(lengthA, lengthB, t);
    if (lengthA * lengthA < DirectionEpsilonSq || lengthB * lengthB < DirectionEpsilonSq) {
        return a + (b - a) * t;
    }
    const glm::vec3 fromDir = a / lengthA;
    const glm::vec3 toDir = b / lengthB;
    const float cosAngle = Clamp(glm::dot(fromDir, toDir), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle) * t;
    // Unit vector perpendicular to fromDir in the plane of the turn; any one will do when they are opposite.
    glm::vec3 side = toDir - fromDir * cosAngle;
    const float sideLengthSq = glm::dot(side, side);
    if (sideLengthSq < DirectionEpsilonSq) {
        if (cosAngle > 0.0f) return fromDir * length;
        side = AnyPerpendicular(fromDir);
    } else {
        side /= std::sqrt(sideLengthSq);
    }
    return (fromDir * std::cos(angle) + side * std::sin(angle)) * length;
}

float MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if (std::abs(delta) <= maxDelta) return target;
    return current + std::copysign(maxDelta, delta);
}

bool Approximately(float a, float b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}

float Round(float value) {
    // Independent of the floating-point rounding mode, unlike nearbyint. The fraction is exact for every finite
    // float: below and value share an exponent or value is already whole.
    const float below = std::floor(value);
    const float fraction = value - below;
    float result = below;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f)) result = below + 1.0f;
    return result == 0.0f ? std::copysign(0.0f, value) : result;
}

int RoundToInt(float value) {
    const float rounded = Round(value);
    if (std::isnan(rounded)) return 0;
    // 2^31 is exactly representable as a float; INT_MAX is not.
    if (rounded >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (rounded < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

float SignedAngle(float degrees) {
    const float wrapped = WrapDegrees360(degrees);
    return wrapped > 180.0f ? wrapped - 360.0f : wrapped;
}

float Heading(glm::vec3 direction) { return std::atan2(direction.x, direction.z) * Rad2Deg; }

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float forwardLengthSq = glm::dot(forward, forward);
    if (forwardLengthSq < DirectionEpsilonSq) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = forward / std::sqrt(forwardLengthSq);
    const glm::vec3 side = glm::cross(up, f);
    const float sideLengthSq = glm::dot(side, side);
    if (sideLengthSq < DirectionEpsilonSq) return FromToRotation(UnitZ, f);
    const glm::vec3 r = side / std::sqrt(sideLengthSq);
    const glm::vec3 u = glm::cross(f, r);
    // Columns are where the rotation sends +X, +Y and +Z.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    const float fromLengthSq = glm::dot(from, from);
    const float toLengthSq = glm::dot(to, to);
    if (fromLengthSq < DirectionEpsilonSq || toLengthSq < DirectionEpsilonSq) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 a = from / std::sqrt(fromLengthSq);
    const glm::vec3 b = to / std::sqrt(toLengthSq);
    const float cosAngle = glm::dot(a, b);
    if (cosAngle < -0.999999f) return glm::angleAxis(std::numbers::pi_v<float>, AnyPerpendicular(a));
    // Half-angle form: w = cos(angle / 2), xyz = axis * sin(angle / 2), with no trigonometry.
    const float s = std::sqrt((1.0f + cosAngle) * 2.0f);
    const glm::vec3 axis = glm::cross(a, b) / s;
    return glm::normalize(glm::quat(s * 0.5f, axis.x, axis.y, axis.z));
}

glm::vec3 Forward(const glm::quat& rotation) { return rotation * UnitZ; }

glm::vec3 Right(const glm::quat& rotation) { return rotation * UnitX; }

glm::vec3 Up(const glm::quat& rotation) { return rotation * UnitY; }

}  // namespace hush::engine::Math
