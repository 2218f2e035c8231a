/*
 * Converts positions, rotations and scales between an object's own space and world space. World
 * reads start from the stored local values and climb the parent pointers to the root, so nothing
 * is cached and the cost grows with depth. World setters go the other way: they bring the value
 * into the parent's space and store only the local result. Rotations are undone with the
 * conjugate, which equals the inverse only for unit quaternions, hence the repeated normalizing.
 */
#include "engine/Transform.h"

#include <cassert>

#include "engine/Math.h"

namespace hush::engine {

namespace {

// A collapsed axis (scale 0) has no inverse; sending it to 0 keeps world-to-local results finite.
glm::vec3 InverseScale(glm::vec3 scale) {
    // Taken per axis: a scale of (2, 0, 4) gives (0.5, 0, 0.25).
    const auto inverse = [](float s) { return s == 0.0f ? 0.0f : 1.0f / s; };
    return {inverse(scale.x), inverse(scale.y), inverse(scale.z)};
}

glm::vec3 Diagonal(const glm::mat3& m) { return {m[0][0], m[1][1], m[2][2]}; }

}  // namespace

void Transform::SetLocalRotation(const glm::quat& rotation) {
    _localRotation = glm::normalize(rotation);
    ++_changes;
}

glm::vec3 Transform::LocalEulerAngles() const { return Math::EulerAngles(_localRotation); }

void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    _localRotation = Math::Euler(degrees);
    ++_changes;
}

glm::vec3 Transform::Position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(glm::vec3 position) {
    // With a parent at x = 10 and scale 2, world x = 14 is stored as local x = 2. On an axis where
    // the parent's scale is 0 the local value becomes 0, so Position() does not return what was
    // set.
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(position) : position;
    ++_changes;
}

glm::quat Transform::Rotation() const {
    glm::quat rotation = _localRotation;
    // Each ancestor multiplies from the left, because its rotation acts after those below it.
    for (const Transform* t = _parent; t != nullptr; t = t->_parent) rotation = t->_localRotation * rotation;
    return glm::normalize(rotation);
}

void Transform::SetRotation(const glm::quat& rotation) {
    const glm::quat world = glm::normalize(rotation);
    // Solves parent * local = world for local, so Rotation() gives the requested world rotation
    // back.
    _localRotation = _parent != nullptr ? glm::normalize(glm::conjugate(_parent->Rotation()) * world) : world;
    ++_changes;
}

glm::vec3 Transform::EulerAngles() const { return Math::EulerAngles(Rotation()); }

void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(Math::Euler(degrees)); }

glm::vec3 Transform::LossyScale() const {
    if (_parent == nullptr) return _localScale;
    // Undo the world rotation from the world scale-and-rotation part; what remains on the diagonal is the scale
    // along this transform's axes (off-diagonal terms are the skew a non-uniform parent adds).
    const glm::mat3 world(LocalToWorldMatrix());
    return Diagonal(glm::transpose(glm::mat3_cast(Rotation())) * world);
}

glm::vec3 Transform::Forward() const { return Math::Forward(Rotation()); }

glm::vec3 Transform::Right() const { return Math::Right(Rotation()); }

glm::vec3 Transform::Up() const { return Math::Up(Rotation()); }

glm::vec3 Transform::TransformPoint(glm::vec3 localPoint) const {
    glm::vec3 point = localPoint;
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        // Scale first, then rotation, then offset: with scale 2, no rotation and position x = 1,
        // the point x = 3 becomes 7 in the parent's space.
        point = t->_localRotation * (t->_localScale * point) + t->_localPosition;
    }
    return point;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 worldPoint) const {
    // The recursion reaches the root before any arithmetic is done, so the outermost transform is
    // undone first. Each level then reverses TransformPoint's order: 7 goes back to (7 - 1) / 2 =
    // 3.
    const glm::vec3 inParent = _parent != nullptr ? _parent->InverseTransformPoint(worldPoint) : worldPoint;
    return InverseScale(_localScale) * (glm::conjugate(_localRotation) * (inParent - _localPosition));
}

glm::vec3 Transform::TransformDirection(glm::vec3 localDirection) const { return Rotation() * localDirection; }

glm::vec3 Transform::InverseTransformDirection(glm::vec3 worldDirection) const {
    return glm::conjugate(Rotation()) * worldDirection;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::mat4_cast(_localRotation);
    // Scaling the columns of the rotation gives R * S, the same order as in TransformPoint.
    local[0] *= _localScale.x;
    local[1] *= _localScale.y;
    local[2] *= _localScale.z;
    local[3] = glm::vec4(_localPosition, 1.0f);
    return _parent != nullptr ? _parent->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Built as S^-1 * R^T * T^-1 rather than a general inverse, so it agrees with InverseTransformPoint.
    const glm::vec4 rowScale(InverseScale(_localScale), 1.0f);
    glm::mat4 local = glm::mat4_cast(glm::conjugate(_localRotation));
    // Multiplying each column by the same vector scales the rows, which puts S^-1 to the left of
    // R^T.
    for (int column = 0; column < 3; ++column) local[column] *= rowScale;
    // The w of 0 keeps the matrix's old last column out of the product.
    local[3] = glm::vec4(-glm::vec3(local * glm::vec4(_localPosition, 0.0f)), 1.0f);
    return _parent != nullptr ? local * _parent->WorldToLocalMatrix() : local;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 up) { SetRotation(Math::LookRotation(target - Position(), up)); }

void Transform::Rotate(glm::vec3 eulerDegrees) {
    // The new turn is on the right, so it happens about the object's own axes; on the left it
    // would turn about the parent's.
    _localRotation = glm::normalize(_localRotation * Math::Euler(eulerDegrees));
    ++_changes;
}

// The step is rotated but not scaled, and SetPosition then divides out the parent's scale: under a
// parent of scale 2, a step of 1 changes the local position by 0.5.
void Transform::Translate(glm::vec3 translation) { SetPosition(Position() + TransformDirection(translation)); }

void Transform::SetParentInternal(Transform* parent, bool worldPositionStays) {
#ifndef NDEBUG
    // A cycle would leave the walks up the chain without an end. Starting at the new parent itself
    // also catches an object parented to itself.
    for (const Transform* t = parent; t != nullptr; t = t->_parent) assert(t != this && "parenting would make a cycle");
#endif
    ++_changes;
    if (!worldPositionStays) {
        _parent = parent;
        return;
    }
    // The world values must be read while _parent still points to the old chain.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::mat3 worldScaleRotation(LocalToWorldMatrix());
    _parent = parent;
    // Both setters now work against the new parent. The scale comes last because it needs the new
    // local rotation.
    SetPosition(position);
    SetRotation(rotation);
    // Best axis-aligned scale under the new parent: the diagonal of the local scale-and-rotation part once the new
    // local rotation is taken out. Exact unless the old and new chains skew differently.
    const glm::mat3 toParent = parent != nullptr ? glm::mat3(parent->WorldToLocalMatrix()) : glm::mat3(1.0f);
    // A root of scale 1 moved under an unrotated parent of scale 2 ends with local scale 0.5.
    _localScale = Diagonal(glm::transpose(glm::mat3_cast(_localRotation)) * toParent * worldScaleRotation);
}

}  // namespace hush::engine
