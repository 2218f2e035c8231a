#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hush::engine {

// Position, rotation and scale of a scene object relative to its parent's space.
// World values are computed on each call by walking the parent chain (chains are shallow), so they never go stale.
// The parent is not owned and the transform knows no children: the scene object that holds this transform keeps
// the tree, and must re-parent or destroy the children before their parent's transform dies.
// World scale is applied as scale, then rotation, then the parent's world transform; under a non-uniformly scaled
// parent a rotated child is skewed in world space, and the world rotation ignores that skew.
class Transform {
public:
    [[nodiscard]] glm::vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(glm::vec3 position) {
        _localPosition = position;
        ++_changes;
    }
    [[nodiscard]] glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    [[nodiscard]] glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 scale) {
        _localScale = scale;
        ++_changes;
    }
    // Degrees, each in [0, 360) on read.
    [[nodiscard]] glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    [[nodiscard]] glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    [[nodiscard]] glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    // Degrees, each in [0, 360) on read.
    [[nodiscard]] glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // World scale along this transform's own axes; exact unless a non-uniform parent scale skews it.
    [[nodiscard]] glm::vec3 LossyScale() const;

    // World-space unit axes.
    [[nodiscard]] glm::vec3 Forward() const;
    [[nodiscard]] glm::vec3 Right() const;
    [[nodiscard]] glm::vec3 Up() const;

    // Points include position and scale; directions only rotate. A zero scale axis maps back to 0, not to infinity.
    [[nodiscard]] glm::vec3 TransformPoint(glm::vec3 localPoint) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;
    [[nodiscard]] glm::vec3 TransformDirection(glm::vec3 localDirection) const;
    [[nodiscard]] glm::vec3 InverseTransformDirection(glm::vec3 worldDirection) const;
    [[nodiscard]] glm::mat4 LocalToWorldMatrix() const;
    [[nodiscard]] glm::mat4 WorldToLocalMatrix() const;

    // Turns the world forward towards target; up is a hint. A target at this position gives the identity rotation.
    void LookAt(glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
    // Applies Euler(degrees) about this transform's own axes.
    void Rotate(glm::vec3 eulerDegrees);
    // Moves along this transform's own axes, in world units (the scale does not stretch the step).
    void Translate(glm::vec3 translation);

    [[nodiscard]] Transform* Parent() const { return _parent; }
    // Called by the owning scene object when it is re-parented; null makes this a root.
    // With worldPositionStays the world position, rotation and (as far as a non-uniform scale allows) scale are
    // kept and the local values rewritten; otherwise the local values are kept and the world values move.
    void SetParentInternal(Transform* parent, bool worldPositionStays = true);

    // Counts the calls that set this transform's local values or its parent (equal values included), so a
    // reader that keeps the counts of a transform and its parents knows, without reading them, that its world
    // values are as it last read them.
    [[nodiscard]] std::uint64_t ChangeCount() const { return _changes; }

private:
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::uint64_t _changes = 0;
};

}  // namespace hush::engine
