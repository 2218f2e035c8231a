#pragma once

#include <glm/vec3.hpp>

#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "core/IScareCounter.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Event.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

class SpawnPositions;
class SpawnScreamSequence;
class TimeDay;

// The night's pace: from nightfall on, every `_timeSpawnEntity` seconds of walking (not paused) the sequence
// releases its next scare. It also counts every scare of the game, trigger zones' included.
class SpawnerEntity final : public engine::Component, public IScareCounter {
public:
    using Interfaces = engine::Implements<IScareCounter>;
    static void Register(engine::ComponentType& type);

    void Initialize(TimeDay& timeDay, SpawnPositions& spawnPositions, IPauseProvider& pauseProvider,
                    IMovement& movement, SpawnScreamSequence& spawnScreamSequence);

    void FixedUpdate() override;

    void OnNight();
    // One periodic release: the sequence's OnSpawn, then one more scare counted.
    void SpawnEntity();
    void IncreaseSpawnEntityAmount();
    // A trigger's scare within the last 5 s before a release puts that release back by 5 s.
    void IncreaseWaitSpawn();

    [[nodiscard]] bool IsNight() const { return _isNight; }
    [[nodiscard]] bool IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }
    [[nodiscard]] bool IsMovement() const { return _movement && _movement->IsMovement(); }
    [[nodiscard]] glm::vec3 GetAnyPosition() const;
    [[nodiscard]] float FixedTime() const { return _fixedTime; }

    [[nodiscard]] int AmountSpawnEntity() const override { return _amountSpawnEntity; }
    void SetAmountSpawnEntity(int amount) { _amountSpawnEntity = amount; }

private:
    float _timeSpawnEntity = 15.f;
    TimeDay* _timeDay = nullptr;
    SpawnPositions* _spawnPositions = nullptr;
    float _fixedTime = 0.f;
    bool _isNight = false;
    IPauseProvider* _pauseProvider = nullptr;
    IMovement* _movement = nullptr;
    SpawnScreamSequence* _spawnScreamSequence = nullptr;
    int _amountSpawnEntity = 0;
    engine::Subscription _night;
};

}  // namespace hush
