/*
 * Builds up elapsed time in fixed steps once night has fallen and, at each full period, has the
 * scream sequence release its next entry. Nightfall arrives through the clock's event, subscribed
 * to in Initialize; until then FixedUpdate returns at once. IncreaseSpawnEntityAmount and
 * IncreaseWaitSpawn let scares released elsewhere share the same count and the same elapsed time.
 */
#include "night/SpawnerEntity.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "night/SpawnPositions.h"
#include "night/SpawnScreamSequence.h"
#include "night/TimeDay.h"

namespace hush {

namespace {

// Seconds by which a trigger's scare puts back a periodic release that is due.
constexpr float TriggerDelay = 5.f;

}  // namespace

void SpawnerEntity::Register(engine::ComponentType& type) {
    type.Field("_timeSpawnEntity", &SpawnerEntity::_timeSpawnEntity).Range(0.1, 3600);
    type.Observable<SpawnerEntity>("AmountSpawnEntity", [](const SpawnerEntity& s) { return s._amountSpawnEntity; });
    type.Observable<SpawnerEntity>("_fixedTime", [](const SpawnerEntity& s) { return s._fixedTime; });
    type.Observable<SpawnerEntity>("_isNight", [](const SpawnerEntity& s) { return s._isNight; });
}

void SpawnerEntity::Initialize(TimeDay& timeDay, SpawnPositions& spawnPositions, IPauseProvider& pauseProvider,
                               IMovement& movement, SpawnScreamSequence& spawnScreamSequence) {
    _timeDay = &timeDay;
    _spawnPositions = &spawnPositions;
    _pauseProvider = &pauseProvider;
    _movement = &movement;
    _spawnScreamSequence = &spawnScreamSequence;
    _night = timeDay.OnNight.Subscribe(this, &SpawnerEntity::OnNight);
}

void SpawnerEntity::FixedUpdate() {
    // A missing movement provider reads as standing still, so no time builds up without one; a
    // missing pause provider reads as not paused.
    if (!_isNight || IsPause() || !IsMovement()) return;
    _fixedTime += GetEngine().GetTime().DeltaTime();
    if (_fixedTime >= _timeSpawnEntity) {
        // What the last step carried past the period is dropped.
        _fixedTime = 0.f;
        SpawnEntity();
    }
}

void SpawnerEntity::OnNight() { _isNight = true; }

void SpawnerEntity::SpawnEntity() {
    if (_spawnScreamSequence) _spawnScreamSequence->OnSpawn();
    ++_amountSpawnEntity;
}

void SpawnerEntity::IncreaseSpawnEntityAmount() { ++_amountSpawnEntity; }

void SpawnerEntity::IncreaseWaitSpawn() {
    // With the default 15 s period the limit is 10: at 12 s elapsed the time drops to 7, so the
    // release is 8 s away instead of 3. A second call at 7 changes nothing, so delays do not pile
    // up.
    if (_fixedTime > _timeSpawnEntity - TriggerDelay) _fixedTime -= TriggerDelay;
}

glm::vec3 SpawnerEntity::GetAnyPosition() const {
    return _spawnPositions ? _spawnPositions->GetAnyPosition() : GetTransform().Position();
}

}  // namespace hush
