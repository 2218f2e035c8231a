/*
 * Cuts the requested ray to a finite segment, has Bullet walk it, and turns the nearest accepted
 * hit back into engine types. Bullet's group filter decides whether triggers count; the callback
 * then finds the collider record behind each reported object and applies the layer mask. The
 * closest hit fraction links the two halves: it prunes farther candidates during the walk and
 * afterwards gives the hit's point and distance.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/SceneObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroups.h"

// The world's ray casts: the closest collider on the mask's layers, level geometry, bodies and (when asked) triggers.

namespace hush::engine {

namespace {

// Metres; a longer ray (an "endless" one) is cut here, as Bullet needs a finite end point.
constexpr float FarthestRay = 1e5f;

// The closest hit whose collider's object is on a layer of the mask.
class LayerRayCallback final : public btCollisionWorld::RayResultCallback {
public:
    explicit LayerRayCallback(std::uint32_t layerMask) : _layerMask(layerMask) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = RecordOf(result);
        // Returning the fraction unchanged leaves the ray at its current length, so a rejected
        // collider never hides one behind it.
        if (!record || !record->InWorld()) return m_closestHitFraction;
        const int layer = record->Component->Object().Layer();
        // The range test must come first, as shifting by a negative count or by 32 and more is
        // undefined. Layer 3 passes mask 8, since 8 >> 3 is 1.
        if (layer < 0 || layer > 31 || ((_layerMask >> layer) & 1u) == 0) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        Normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        Hit = record->Component;
        return result.m_hitFraction;
    }

    Collider* Hit = nullptr;
    btVector3 Normal{0, 0, 0};

private:
    static const ColliderRecord* RecordOf(const btCollisionWorld::LocalRayResult& result) {
        const btCollisionObject& object = *result.m_collisionObject;
        if (object.getUserIndex() == ColliderObject) return static_cast<const ColliderRecord*>(object.getUserPointer());
        if (object.getUserIndex() != BodyObject) return nullptr;
        const auto& body = *static_cast<const BodyRecord*>(object.getUserPointer());
        // A body with one solid at the identity pose uses that collider's shape directly (see
        // AttachShape), so the shape itself names the record.
        if (object.getCollisionShape() != &body.Shape)
            return static_cast<const ColliderRecord*>(object.getCollisionShape()->getUserPointer());
        // A compound shape reports which child it hit.
        if (!result.m_localShapeInfo) return nullptr;
        const int child = result.m_localShapeInfo->m_triangleIndex;
        if (child < 0 || child >= body.Shape.getNumChildShapes()) return nullptr;
        return static_cast<const ColliderRecord*>(body.Shape.getChildShape(child)->getUserPointer());
    }

    std::uint32_t _layerMask;
};

}  // namespace

std::optional<RaycastHit> BulletWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                               std::uint32_t layerMask, bool includeTriggers) {
    const float length = glm::length(direction);
    const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!finite || !(length > 0.f) || !std::isfinite(length) || !(maxDistance > 0.f)) return std::nullopt;
    const float distance = std::min(maxDistance, FarthestRay);
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + direction / length * distance);
    LayerRayCallback callback(layerMask);
    callback.m_collisionFilterGroup = Group::Ray;
    callback.m_collisionFilterMask = Group::Solids | (includeTriggers ? Group::Triggers : 0);
    _world.rayTest(from, to, callback);
    if (!callback.Hit) return std::nullopt;
    RaycastHit hit;
    hit.Point = FromBullet(from.lerp(to, callback.m_closestHitFraction));
    hit.Normal = glm::normalize(FromBullet(callback.Normal));
    // The fraction runs over the cut segment, not maxDistance: 0.25 of a 10 m ray is 2.5 m,
    // whatever the direction's length.
    hit.Distance = callback.m_closestHitFraction * distance;
    hit.Collider = callback.Hit;
    return hit;
}

}  // namespace hush::engine
