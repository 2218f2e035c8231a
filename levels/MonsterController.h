#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "levels/StateAi.h"

namespace hush::engine {
class Animator;
class AudioSource;
class ComponentType;
class NavMeshAgent;
class SceneObject;
}  // namespace hush::engine

namespace hush {

class GlobalValue;

// A location's monster, driven by the navigation agent on its own object. It walks its ring of patrol points,
// pausing at each until its idle animation ends; it notices the player when the player's head is inside its view
// cone and a ray from its own head reaches that very object first; it then screams and stalks the player at its
// stalk speed, attacks within reach and asks the level manager for the lose screen. A player who slips behind
// something while stalked is searched for at the point where the monster last saw them.
//
// The five states run every frame, which costs a few distance tests; the view ray and the agent's path request
// each run once per `intervalCOR` in timed sequences of their own. The attack's end, the idle pause's end and the
// scream's end arrive as the animation events "KilledPlayerTrue", "CanPatrolTrue" and "StateStalk".
//
// A monster whose ring has no point left idles where it stands: it still sees, stalks and attacks.
class MonsterController final : public engine::Component {
public:
    static constexpr std::string_view SpeedParameter = "Speed";
    static constexpr std::string_view IdleParameter = "Idle";
    static constexpr std::string_view ScreamTrigger = "Scream";
    static constexpr std::string_view AttackTrigger = "Attack";

    static void Register(engine::ComponentType& type);

    // The level manager's: stops the two timed sequences and resets; starts them again; resets to the start.
    void PauseState();
    void StartState();
    void RestartState();

    // Animation events.
    void KilledPlayerTrue() { killedPlayer = true; }
    void CanPatrolTrue() { canPatrol = true; }
    void StateStalk();

    [[nodiscard]] StateAi State() const { return state; }
    [[nodiscard]] engine::SceneObject* Player() const { return player.Get(); }
    [[nodiscard]] engine::SceneObject* Target() const { return target.Get(); }
    [[nodiscard]] int CurrentPoint() const { return currentPoint; }
    [[nodiscard]] bool CanPatrol() const { return canPatrol; }
    [[nodiscard]] engine::NavMeshAgent* Agent() const { return agent.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Authored in the scene. The layers the view ray can hit, as a bit mask (bit n: layer n; -1 for all).
    int seesLayer = -1;
    // Patrol points, visited in order as a ring; at least one (content is refused without).
    std::vector<engine::Handle<engine::SceneObject>> points;
    // Origin of the view ray; its forward axis is the centre of the view cone.
    engine::Handle<engine::SceneObject> headMonster;
    // The object the view ray must reach (its own collider, nothing in front of it).
    engine::Handle<engine::SceneObject> headPlayer;
    // Moved to where the player was last seen.
    engine::Handle<engine::SceneObject> playerLastPoint;
    engine::Handle<GlobalValue> global;
    // Degrees, the whole opening of the cone.
    float viewAngle = 90.f;
    // Seconds between two view tests, and between two path requests.
    float intervalCOR = 0.2f;
    float rayDistance = 20.f;
    float patrolSpeed = 1.5f;
    float stalkSpeed = 3.5f;
    // Metres from the monster's root to the player's head within which it attacks.
    float stoppingDistanceToPlayer = 2.f;
    // Metres within which a patrol point or the last-seen point counts as reached.
    float stoppingDistanceToPoint = 0.5f;

private:
    void Idle();
    void Patrol();
    void Stalk();
    void Attack();
    void Search();
    void SeesPlayer();
    void View();
    // The next patrol point round the ring that still exists; false when none does.
    bool UpdatePoint();
    void StartSequences();
    void StopSequences();
    void SetStopped(bool stopped) const;
    // Whether the agent is stopped; an agent off the mesh cannot move, so it reads as stopped.
    [[nodiscard]] bool IsStopped() const;
    void SetSpeed(float speed) const;
    [[nodiscard]] float DistanceToTarget() const;
    [[nodiscard]] engine::Handle<engine::SceneObject> FirstPoint() const;
    engine::Sequence FieldOfViewCOR();
    engine::Sequence SetDestinationCOR();

    engine::Handle<engine::NavMeshAgent> agent;
    engine::Handle<engine::AudioSource> scream;
    engine::Handle<engine::Animator> anim;
    engine::Handle<engine::SceneObject> player;
    engine::Handle<engine::SceneObject> target;
    StateAi state = StateAi::Idle;
    int currentPoint = 0;
    bool canPatrol = false;
    bool attackPlayer = false;
    bool killedPlayer = false;
};

}  // namespace hush
