/*
 * Runs a monster that patrols points, chases the player on sight, attacks, and searches where it
 * lost them. Update steps a state machine once a frame, while two timed sequences work beside it:
 * one looks for the player and sets `player`, the other sends the agent to `target`. The states
 * and sequences talk through those two handles and a few flags, so a change of state often shows
 * its effect one frame or one interval later. Awake has to run before the other methods, since
 * they reach the agent, sound and animator through the handles it takes.
 */
#include "levels/MonsterController.h"

#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "levels/GlobalValue.h"

namespace hush {

namespace {

// Each name is used both to start and to stop its sequence; the two uses must agree, or
// StopSequences would miss it.
constexpr const char* FieldOfViewName = "FieldOfViewCOR";
constexpr const char* SetDestinationName = "SetDestinationCOR";

std::string PathOf(const engine::Handle<engine::SceneObject>& object) {
    const engine::SceneObject* target = object.Get();
    return target ? target->Path() : std::string();
}

}  // namespace

void MonsterController::Register(engine::ComponentType& type) {
    type.Field("seesLayer", &MonsterController::seesLayer);
    type.Field("points", &MonsterController::points);
    type.Field("headMonster", &MonsterController::headMonster);
    type.Field("headPlayer", &MonsterController::headPlayer);
    type.Field("playerLastPoint", &MonsterController::playerLastPoint);
    type.Field("global", &MonsterController::global);
    type.Field("viewAngle", &MonsterController::viewAngle).Range(30, 180);
    type.Field("intervalCOR", &MonsterController::intervalCOR).Range(0.1, 1);
    type.Field("rayDistance", &MonsterController::rayDistance).Range(0, 1000);
    type.Field("patrolSpeed", &MonsterController::patrolSpeed).Range(0, 100);
    type.Field("stalkSpeed", &MonsterController::stalkSpeed).Range(0, 100);
    type.Field("stoppingDistanceToPlayer", &MonsterController::stoppingDistanceToPlayer).Range(0, 100);
    type.Field("stoppingDistanceToPoint", &MonsterController::stoppingDistanceToPoint).Range(0, 100);
    // Refuses an empty list only. A listed point whose object is gone is passed over later, by
    // UpdatePoint.
    type.Validate<MonsterController>([](const MonsterController& monster) {
        if (monster.points.empty()) engine::ThrowFieldError("field 'points' is empty: a monster needs a patrol point");
    });

    type.AnimationEvent("KilledPlayerTrue", &MonsterController::KilledPlayerTrue);
    type.AnimationEvent("CanPatrolTrue", &MonsterController::CanPatrolTrue);
    type.AnimationEvent("StateStalk", &MonsterController::StateStalk);

    type.Observable<MonsterController>("state",
                                       [](const MonsterController& m) { return std::string(StateAiName(m.state)); });
    type.Observable<MonsterController>("currentPoint", [](const MonsterController& m) { return m.currentPoint; });
    type.Observable<MonsterController>("canPatrol", [](const MonsterController& m) { return m.canPatrol; });
    type.Observable<MonsterController>("player", [](const MonsterController& m) { return PathOf(m.player); });
    type.Observable<MonsterController>("target", [](const MonsterController& m) { return PathOf(m.target); });
    // Null rather than a zero position when there is no agent.
    type.Observable<MonsterController>("destination", [](const MonsterController& m) -> nlohmann::json {
        const engine::NavMeshAgent* navigation = m.agent.Get();
        return navigation ? engine::ObservableJson(navigation->DestinationQuiet()) : nlohmann::json();
    });
    type.Observable<MonsterController>("speed", [](const MonsterController& m) -> nlohmann::json {
        const engine::NavMeshAgent* navigation = m.agent.Get();
        return navigation ? nlohmann::json(navigation->Speed()) : nlohmann::json();
    });
    type.Observable<MonsterController>("stopped", [](const MonsterController& m) { return m.IsStopped(); });
}

// Taken before the first start, so the level manager's calls find them whichever comes first.
void MonsterController::Awake() {
    agent = engine::MakeHandle(GetComponent<engine::NavMeshAgent>());
    scream = engine::MakeHandle(GetComponent<engine::AudioSource>());
    anim = engine::MakeHandle(GetComponent<engine::Animator>());
}

// Leaves canPatrol false, so the monster stands in Idle until that flag is set or the player is
// seen. RestartState sets it true instead, and patrol can begin on the next Update.
void MonsterController::Start() {
    currentPoint = 0;
    target = FirstPoint();
    attackPlayer = false;
    canPatrol = false;
    killedPlayer = false;
    SetSpeed(patrolSpeed);
    SetStopped(true);
    StartSequences();
    state = StateAi::Idle;
}

// Until StartState, nothing looks for the player and no new path is asked for. Update is not
// halted by this: it still steps the states.
void MonsterController::PauseState() {
    StopSequences();
    RestartState();
}

void MonsterController::StartState() { StartSequences(); }

// Resets position, flags and state but leaves the sequences alone, so if they are running they go
// on from the new start.
void MonsterController::RestartState() {
    // The start is the parent's origin; an agent owns its object's position, so it is moved there, not placed.
    const glm::vec3 start = Object().Parent() ? Object().Parent()->GetTransform().Position() : glm::vec3(0.f);
    GetTransform().SetLocalPosition(glm::vec3(0.f));
    if (engine::NavMeshAgent* navigation = agent.Get()) navigation->Warp(start);
    player = {};
    currentPoint = 0;
    target = FirstPoint();
    attackPlayer = false;
    canPatrol = true;
    killedPlayer = false;
    SetSpeed(patrolSpeed);
    // SetStopped does nothing for an agent off the navigation mesh, so it comes after the Warp
    // that may have put it back on.
    SetStopped(true);
    state = StateAi::Idle;
}

// Changes the stop flag and not the state: SeesPlayer has already set Stalk, and this lets the
// halted agent move.
void MonsterController::StateStalk() { SetStopped(false); }

// A location shown again calls StartState while the monster's own first start may still be due: each sequence is
// started afresh, never twice, so the view and the path are still asked for once per interval.
void MonsterController::StartSequences() {
    StopSequences();
    StartSequence(FieldOfViewCOR(), FieldOfViewName);
    StartSequence(SetDestinationCOR(), SetDestinationName);
}

void MonsterController::StopSequences() {
    StopSequence(FieldOfViewName);
    StopSequence(SetDestinationName);
}

// The animator gets the speed and stop flag as they stand before this frame's state step, so a
// change made by a state reaches it on the next frame. One state runs per frame, even when it
// hands over to another.
void MonsterController::Update() {
    if (engine::Animator* animator = anim.Get()) {
        if (const engine::NavMeshAgent* navigation = agent.Get())
            animator->SetFloat(SpeedParameter, navigation->Speed());
        animator->SetBool(IdleParameter, IsStopped());
    }
    switch (state) {
        case StateAi::Idle:
            Idle();
            break;
        case StateAi::Patrol:
            Patrol();
            break;
        case StateAi::Stalk:
            Stalk();
            break;
        case StateAi::Attack:
            Attack();
            break;
        case StateAi::Search:
            Search();
            break;
    }
}

void MonsterController::Idle() {
    if (player) {
        // SeesPlayer stops the agent and the next line frees it again, so a chase that begins in
        // Idle moves at once. One that begins in Patrol stands until StateStalk.
        SeesPlayer();
        SetStopped(false);
    } else if (canPatrol && UpdatePoint()) {
        SetStopped(false);
        target = points[static_cast<std::size_t>(currentPoint)];
        SetSpeed(patrolSpeed);
        state = StateAi::Patrol;
    }
}

void MonsterController::Patrol() {
    if (player) SeesPlayer();
    // Also right after a sight: a player standing that close sends it to Idle, which then screams at them.
    if (DistanceToTarget() <= stoppingDistanceToPoint) {
        // Holds the monster at the point: Idle does not pick the next one until canPatrol is true
        // again.
        canPatrol = false;
        SetStopped(true);
        state = StateAi::Idle;
    }
}

void MonsterController::Stalk() {
    if (DistanceToTarget() <= stoppingDistanceToPlayer) {
        if (engine::Animator* animator = anim.Get()) animator->SetTrigger(AttackTrigger);
        SetStopped(true);
        // Asks Attack, which first runs on the next Update, for one lose screen.
        attackPlayer = true;
        state = StateAi::Attack;
    }
}

void MonsterController::Attack() {
    if (attackPlayer) {
        // Cleared before the call, so one attack asks for the lose screen once however many frames
        // the state lasts.
        attackPlayer = false;
        if (GlobalValue* manager = global.Get()) manager->ShowLoseScreen();
    }
    // The state lasts until this flag is set. Forgetting the player then keeps Idle from screaming
    // at once, unless View sees them again.
    if (killedPlayer) {
        player = {};
        canPatrol = false;
        killedPlayer = false;
        state = StateAi::Idle;
    }
}

void MonsterController::Search() {
    // The chase resumes without a scream. The speed needs no change: Search is entered from Stalk
    // alone, so stalkSpeed still holds.
    if (player) {
        state = StateAi::Stalk;
        target = player;
    }
    // Tested against the new target too. A player found within this distance sends the monster to
    // Idle with `player` still set, and Idle then calls SeesPlayer.
    if (DistanceToTarget() <= stoppingDistanceToPoint) {
        canPatrol = false;
        SetStopped(true);
        state = StateAi::Idle;
    }
}

void MonsterController::SeesPlayer() {
    SetStopped(true);
    if (engine::Animator* animator = anim.Get()) animator->SetTrigger(ScreamTrigger);
    if (engine::AudioSource* sound = scream.Get()) sound->Play();
    state = StateAi::Stalk;
    SetSpeed(stalkSpeed);
    target = player;
}

// One look from the monster's head: first the angle, then a ray. It sets `player` and leaves the
// reaction to the state methods, except that it ends a chase itself. A player outside the angle,
// or a ray that meets nothing, changes nothing, so a chase goes on until a look is blocked by
// another object.
void MonsterController::View() {
    const engine::SceneObject* head = headMonster.Get();
    engine::SceneObject* seen = headPlayer.Get();
    if (!head || !seen) return;
    const glm::vec3 from = head->GetTransform().Position();
    const glm::vec3 d = seen->GetTransform().Position() - from;
    const float length = glm::length(d);
    // Heads at practically the same point give a zero direction instead of a division by almost
    // nothing; the angle below then comes out as 0, straight ahead.
    const glm::vec3 u = length > 1e-5f ? d / length : glm::vec3(0.f);
    const glm::vec3 f = head->GetTransform().Forward();
    // The clamp keeps rounding from handing acos a value just beyond 1, which would give NaN. With
    // viewAngle 90, a player 30 degrees off the forward axis has a cosine of about 0.866 and
    // passes, as 30 is under 45.
    const float magnitudes = std::sqrt(glm::dot(u, u) * glm::dot(f, f));
    const float angle = magnitudes < 1e-15f ? 0.f
                                            : std::acos(engine::Math::Clamp(glm::dot(u, f) / magnitudes, -1.f, 1.f)) *
                                                  engine::Math::Rad2Deg;
    // Exactly half the opening is outside.
    if (angle >= viewAngle * 0.5f) return;
    const auto hit = GetEngine().Physics().Raycast(from, u, rayDistance, static_cast<std::uint32_t>(seesLayer));
    if (!hit) return;
    // The ray must meet the very object in headPlayer. A collider on another object, even one of
    // the player's own, counts as blocking the view.
    if (&hit->Collider->Object() == seen) {
        player = seen->GetHandle();
    } else if (state == StateAi::Stalk) {
        // The marker gets the player's position at this blocked look and then stays put, so Search
        // walks to a fixed place and does not follow the player.
        if (engine::SceneObject* marker = playerLastPoint.Get()) {
            const engine::SceneObject* last = player ? player.Get() : seen;
            marker->GetTransform().SetPosition(last->GetTransform().Position());
        }
        player = {};
        target = playerLastPoint;
        state = StateAi::Search;
    }
}

// Steps on from currentPoint, wrapping round and skipping points that are gone. With three points
// and currentPoint 0 it tries 1, 2, then 0, so the first patrol heads for the second point. A
// single point is chosen again each time; with none left it returns false and Idle stays.
bool MonsterController::UpdatePoint() {
    const int count = static_cast<int>(points.size());
    for (int step = 1; step <= count; ++step) {
        const int next = (currentPoint + step) % count;
        if (points[static_cast<std::size_t>(next)]) {
            currentPoint = next;
            return true;
        }
    }
    return false;
}

engine::Handle<engine::SceneObject> MonsterController::FirstPoint() const {
    return points.empty() ? engine::Handle<engine::SceneObject>() : points.front();
}

float MonsterController::DistanceToTarget() const {
    const engine::SceneObject* goal = target.Get();
    // Infinity fails each "close enough" test, so a missing target is never taken as reached.
    if (!goal) return std::numeric_limits<float>::infinity();
    return glm::distance(GetTransform().Position(), goal->GetTransform().Position());
}

void MonsterController::SetStopped(bool stopped) const {
    if (engine::NavMeshAgent* navigation = agent.Get(); navigation && navigation->IsOnNavMesh())
        navigation->SetIsStopped(stopped);
}

// Also true without an agent or off the mesh, so the animator is told to idle in those cases.
bool MonsterController::IsStopped() const {
    const engine::NavMeshAgent* navigation = agent.Get();
    return !navigation || !navigation->IsOnNavMesh() || navigation->IsStopped();
}

void MonsterController::SetSpeed(float speed) const {
    if (engine::NavMeshAgent* navigation = agent.Get()) navigation->SetSpeed(speed);
}

// Waits before looking, so the first look comes one interval after the start: with 0.5, at about
// 0.5, 1 and 1.5 seconds. The interval is read again on each pass.
engine::Sequence MonsterController::FieldOfViewCOR() {
    while (true) {
        co_await engine::WaitForSeconds{intervalCOR};
        View();
    }
}

engine::Sequence MonsterController::SetDestinationCOR() {
    while (true) {
        co_await engine::WaitForSeconds{intervalCOR};
        // Read anew on each pass, so a moving player is followed and a target changed by a state
        // takes effect within about one interval.
        const engine::SceneObject* goal = target.Get();
        engine::NavMeshAgent* navigation = agent.Get();
        if (goal && navigation && navigation->IsOnNavMesh())
            navigation->SetDestination(goal->GetTransform().Position());
    }
}

}  // namespace hush
