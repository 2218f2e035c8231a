#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "composition/LevelInstaller.h"
#include "engine/Math.h"
#include "engine/SequenceScheduler.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/navigation/NavMeshAgent.h"
#include "levels/GlobalValue.h"
#include "levels/MonsterController.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

// A 40 x 40 floor with the monster standing at the origin facing +z, its head 1.7 up; the player's body is wherever
// the test puts it. The monster's view: 90 degrees, 12 m; it attacks within 2 m of the player's centre and reaches a
// point within 1 m (more than the height of the player's centre, where the last-seen marker goes). Its idle pause never
// ends by itself here: the test calls the animation events.
class MonsterTest : public testing::LevelCodeScene {
protected:
    struct Setup {
        std::vector<glm::vec3> Points{{-4.f, 0.f, -6.f}, {4.f, 0.f, -6.f}, {4.f, 0.f, -10.f}, {-4.f, 0.f, -10.f}};
        // Foot of the player's body: out of the monster's reach.
        glm::vec3 Player{-18.f, 0.f, 18.f};
        float ViewAngle = 90.f;
        float Interval = 0.2f;
        // Walls (centre of the foot, footprint), 3 m tall.
        std::vector<std::pair<glm::vec3, glm::vec3>> Walls;
        // The monster's location starts hidden, as one of a later level.
        bool Hidden = false;
    };

    void Build(const Setup& setup) {
        Load([this, setup](engine::Scene& scene) {
            Floor(scene);
            for (std::size_t i = 0; i < setup.Walls.size(); ++i)
                Wall(scene, "Wall" + std::to_string(i), setup.Walls[i].first, setup.Walls[i].second);
            player = &PlayerBody(scene, setup.Player);

            engine::SceneObject& manager = scene.CreateObject("GlobalValue");
            auto& global = manager.AddComponent<GlobalValue>();
            loseScreen = &scene.CreateObject("LoseScreen");
            loseScreen->SetActive(false);
            global.LoseScreen = loseScreen->GetHandle();
            scene.CreateObject("Installer").AddComponent<LevelInstaller>()._global = global.HandleAs<GlobalValue>();

            location = &scene.CreateObject("Location");
            location->SetActive(!setup.Hidden);
            engine::SceneObject& start = scene.CreateObject("MonsterStart", location);
            engine::SceneObject& body = scene.CreateObject("Monster", &start);
            body.AddComponent<engine::NavMeshAgent>().SetAngularSpeed(3600.f);
            auto& scream = body.AddComponent<engine::AudioSource>();
            scream.SetPlayOnAwake(false);
            scream.SetClip(engine::AudioClip::Create("Scream", 0.1f));
            auto& monster = body.AddComponent<MonsterController>();
            engine::SceneObject& head = scene.CreateObject("Head", &body);
            head.GetTransform().SetLocalPosition({0.f, 1.7f, 0.f});
            monster.headMonster = head.GetHandle();
            monster.headPlayer = player->GetHandle();
            monster.playerLastPoint = scene.CreateObject("LastSeen", location).GetHandle();
            monster.global = global.HandleAs<GlobalValue>();
            monster.seesLayer = -1;
            monster.viewAngle = setup.ViewAngle;
            monster.intervalCOR = setup.Interval;
            monster.rayDistance = 12.f;
            monster.patrolSpeed = 1.5f;
            monster.stalkSpeed = 3.5f;
            monster.stoppingDistanceToPlayer = 2.f;
            monster.stoppingDistanceToPoint = 1.f;
            for (std::size_t i = 0; i < setup.Points.size(); ++i) {
                engine::SceneObject& point = scene.CreateObject("Point" + std::to_string(i), location);
                point.GetTransform().SetPosition(setup.Points[i]);
                monster.points.push_back(point.GetHandle());
            }
            this->monster = &monster;
        });
    }

    // Puts the player's body with its foot at `foot`.
    void PlacePlayer(glm::vec3 foot) { MoveTo(*player, foot + glm::vec3(0.f, 0.9f, 0.f)); }
    // Steps until `done` holds, at most `seconds`; false if it never did.
    template <class Done>
    bool StepUntil(Done done, float seconds = 10.f) {
        for (int i = 0; i < static_cast<int>(seconds / Step); ++i) {
            if (done()) return true;
            Steps(1);
        }
        return done();
    }
    [[nodiscard]] engine::NavMeshAgent& Agent() const { return *monster->Agent(); }
    [[nodiscard]] glm::vec3 Position() const { return monster->GetTransform().Position(); }
    [[nodiscard]] bool Screaming() const { return monster->GetComponent<engine::AudioSource>()->IsPlaying(); }
    [[nodiscard]] std::string TargetName() const { return monster->Target() ? monster->Target()->Name() : ""; }

    engine::SceneObject* player = nullptr;
    engine::SceneObject* loseScreen = nullptr;
    engine::SceneObject* location = nullptr;
    MonsterController* monster = nullptr;
};

TEST_F(MonsterTest, AFreshMonsterWaitsForItsIdleToEndThenSetsOffToTheSecondPoint) {
    Build({});
    Seconds(2.f);
    EXPECT_EQ(monster->State(), StateAi::Idle);
    EXPECT_TRUE(Agent().IsStopped());
    EXPECT_NEAR(glm::length(Position()), 0.f, 0.1f) << "it never walks before its idle pause ends";

    monster->CanPatrolTrue();
    Steps(1);
    EXPECT_EQ(monster->State(), StateAi::Patrol);
    EXPECT_EQ(TargetName(), "Point1");
    EXPECT_FALSE(Agent().IsStopped());
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Idle; }));
    EXPECT_LT(glm::distance(Position(), glm::vec3(4.f, 0.f, -6.f)), 1.f);
    EXPECT_FALSE(monster->CanPatrol());
    EXPECT_TRUE(Agent().IsStopped());
    Seconds(1.f);
    EXPECT_EQ(monster->State(), StateAi::Idle) << "it waits at the point for the next idle end";

    monster->CanPatrolTrue();
    Steps(1);
    EXPECT_EQ(TargetName(), "Point2");
    monster->RestartState();
    EXPECT_NEAR(glm::length(Position()), 0.f, 0.1f);
    Steps(1);
    EXPECT_EQ(monster->State(), StateAi::Patrol) << "a reset leaves it free to patrol at once";
    EXPECT_EQ(TargetName(), "Point1") << "from the first point on, never back to it first";
}

TEST_F(MonsterTest, ARingOfOnePointAndARingOfNoneStayWhereTheyCan) {
    Setup one;
    one.Points = {{5.f, 0.f, -5.f}};
    Build(one);
    monster->CanPatrolTrue();
    Steps(1);
    EXPECT_EQ(TargetName(), "Point0");
    EXPECT_EQ(monster->State(), StateAi::Patrol);
    // The point's object gone: nothing left to walk to, so it idles where it stands.
    engine.ActiveScene()->Destroy(*Find("Point0"));
    Steps(1);
    monster->RestartState();
    Steps(2);
    EXPECT_EQ(monster->State(), StateAi::Idle);
    EXPECT_TRUE(Agent().IsStopped());
    PlacePlayer(Position() + monster->GetTransform().Forward() * 6.f);
    Seconds(0.5f);
    EXPECT_EQ(monster->State(), StateAi::Stalk) << "it still sees";
}

struct Sight {
    const char* Name;
    glm::vec3 Player;
    float ViewAngle;
    std::vector<std::pair<glm::vec3, glm::vec3>> Walls;
    bool Seen;
};

void PrintTo(const Sight& value, std::ostream* out) { *out << value.Name; }

class MonsterSight : public MonsterTest, public ::testing::WithParamInterface<Sight> {};

TEST_P(MonsterSight, SeesOnlyInsideItsConeWithinReachAndWithNothingBetween) {
    const Sight& sight = GetParam();
    Setup setup;
    setup.ViewAngle = sight.ViewAngle;
    setup.Walls = sight.Walls;
    Build(setup);
    PlacePlayer(sight.Player);
    Seconds(0.5f);
    EXPECT_EQ(monster->Player() != nullptr, sight.Seen);
    EXPECT_EQ(monster->State(), sight.Seen ? StateAi::Stalk : StateAi::Idle);
}

// The head looks along +z from 1.7 m up; the player's centre is 0.9 m up.
INSTANTIATE_TEST_SUITE_P(
    Placements, MonsterSight,
    ::testing::Values(Sight{"AheadInTheOpen", {0.f, 0.f, 8.f}, 90.f, {}, true},
                      Sight{"BehindAWall", {0.f, 0.f, 8.f}, 90.f, {{{0.f, 0.f, 4.f}, {4.f, 0.f, 0.4f}}}, false},
                      Sight{"PastTheWallsEnd", {5.f, 0.f, 8.f}, 90.f, {{{0.f, 0.f, 4.f}, {4.f, 0.f, 0.4f}}}, true},
                      Sight{"BeyondTheRay", {0.f, 0.f, 13.5f}, 90.f, {}, false},
                      Sight{"OutsideTheCone", {6.f, 0.f, 4.f}, 90.f, {}, false},
                      Sight{"InsideAWiderCone", {6.f, 0.f, 4.f}, 120.f, {}, true},
                      // Level with the head and square to its forward axis: exactly half of 180 degrees is outside.
                      Sight{"ExactlyAtHalfTheAngle", {6.f, 0.8f, 0.f}, 180.f, {}, false},
                      Sight{"JustInsideHalfTheAngle", {6.f, 0.8f, 0.2f}, 180.f, {}, true}),
    [](const ::testing::TestParamInfo<Sight>& info) { return std::string(info.param.Name); });

TEST_F(MonsterTest, TheViewAndThePathAreAskedForOncePerInterval) {
    Setup setup;
    setup.Interval = 0.5f;
    Build(setup);
    PlacePlayer({0.f, 0.f, 8.f});
    // The first test comes one interval after the monster started, not at once.
    Seconds(0.4f);
    EXPECT_EQ(monster->Player(), nullptr);
    Seconds(0.2f);
    ASSERT_NE(monster->Player(), nullptr);
    ASSERT_EQ(monster->State(), StateAi::Stalk);

    // The player runs sideways every frame; the agent's destination follows in jumps, one per interval.
    int changes = 0;
    glm::vec3 last = Agent().Destination();
    for (int i = 0; i < 100; ++i) {
        PlacePlayer({-3.f + 0.06f * static_cast<float>(i), 0.f, 9.f});
        Steps(1);
        if (glm::distance(Agent().Destination(), last) > 1e-4f) {
            ++changes;
            last = Agent().Destination();
        }
    }
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 4) << "2 s of a moving target at one request per 0.5 s";
}

TEST_F(MonsterTest, SeenFromIdleItScreamsAndRunsAtOnce) {
    Build({});
    PlacePlayer({0.f, 0.f, 10.f});
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Stalk; }, 1.f));
    EXPECT_TRUE(Screaming());
    EXPECT_FALSE(Agent().IsStopped());
    EXPECT_FLOAT_EQ(Agent().Speed(), 3.5f);
    EXPECT_EQ(TargetName(), "Player");
    Seconds(1.f);
    EXPECT_GT(Position().z, 0.8f) << "running at the player";
    EXPECT_LT(glm::distance(Agent().Destination(), glm::vec3(0.f, 0.f, 10.f)), 0.2f);
}

TEST_F(MonsterTest, SeenFromAPatrolItScreamsAndWaitsForTheScreamToEnd) {
    Build({});
    monster->CanPatrolTrue();
    Seconds(1.f);
    ASSERT_EQ(monster->State(), StateAi::Patrol);
    // Ahead of where it walks (towards -z and +x).
    const glm::vec3 heading = glm::normalize(glm::vec3(4.f, 0.f, -6.f));
    PlacePlayer(Position() + heading * 8.f);
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Stalk; }, 1.f));
    EXPECT_TRUE(Screaming());
    EXPECT_TRUE(Agent().IsStopped());
    const glm::vec3 where = Position();
    Seconds(1.f);
    EXPECT_LT(glm::distance(Position(), where), 0.05f) << "it stays until the scream's end";
    monster->StateStalk();
    Seconds(0.5f);
    EXPECT_GT(glm::distance(Position(), where), 0.5f);
    EXPECT_EQ(monster->State(), StateAi::Stalk);
}

// The arrival test runs in the same frame as a sighting, against the player now: one that close sends the patrolling
// monster to Idle, and Idle, finding the player, screams and stalks on the next frame.
TEST_F(MonsterTest, SeenWithinReachOfAPointWhilePatrollingItIdlesAFrameThenScreamsAgain) {
    Build({});
    monster->CanPatrolTrue();
    Seconds(1.f);
    ASSERT_EQ(monster->State(), StateAi::Patrol);
    // A reach of 3 m and the player 2.5 m ahead: inside the view cone and within reach of "a point".
    monster->stoppingDistanceToPoint = 3.f;
    PlacePlayer(Position() + monster->GetTransform().Forward() * 2.5f);
    ASSERT_TRUE(StepUntil([&] { return monster->Player() != nullptr; }, 1.f));
    Steps(1);
    EXPECT_EQ(monster->State(), StateAi::Idle);
    EXPECT_FALSE(monster->CanPatrol());
    EXPECT_TRUE(Screaming());
    monster->GetComponent<engine::AudioSource>()->Stop();
    Steps(1);
    EXPECT_EQ(monster->State(), StateAi::Stalk);
    EXPECT_TRUE(Screaming()) << "a second scream, from Idle";
    EXPECT_FALSE(Agent().IsStopped());
}

TEST_F(MonsterTest, AStalkedPlayerOutOfTheConeOrOutOfReachIsNotLost) {
    Build({});
    PlacePlayer({0.f, 0.f, 10.f});
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Stalk; }, 1.f));
    PlacePlayer({0.f, 0.f, -15.f});
    Seconds(1.f);
    EXPECT_EQ(monster->State(), StateAi::Stalk) << "far behind it: still stalked";
    EXPECT_NE(monster->Player(), nullptr);
}

class MonsterSearch : public MonsterTest {
protected:
    // Seen at (2, 8), then behind the wall at x = 4 while stalked.
    void LoseThePlayerBehindTheWall() {
        Setup setup;
        setup.Walls = {{{4.f, 0.f, 8.f}, {0.4f, 0.f, 8.f}}};
        Build(setup);
        PlacePlayer({2.f, 0.f, 8.f});
        ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Stalk; }, 1.f));
        Seconds(0.2f);
        ASSERT_FALSE(Screaming());
        PlacePlayer({7.f, 0.f, 8.f});
        ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Search; }, 1.f));
    }
};

// A wall comes between while it stalks: it goes to where the player was when it lost them, and idles there.
TEST_F(MonsterSearch, ItGoesWhereThePlayerWasLostAndIdlesThere) {
    LoseThePlayerBehindTheWall();
    EXPECT_EQ(monster->Player(), nullptr);
    EXPECT_EQ(TargetName(), "LastSeen");
    EXPECT_LT(glm::distance(Find("LastSeen")->GetTransform().Position(), glm::vec3(7.f, 0.9f, 8.f)), 0.01f);
    EXPECT_FLOAT_EQ(Agent().Speed(), 3.5f) << "the stalk's speed holds through the search";
    // The player runs off out of reach; the monster rounds the wall to the marker.
    PlacePlayer({-18.f, 0.f, -18.f});
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Idle; }, 10.f));
    EXPECT_LT(glm::distance(Position(), glm::vec3(7.f, 0.9f, 8.f)), 1.f);
    EXPECT_FALSE(monster->CanPatrol());
    EXPECT_TRUE(Agent().IsStopped());
}

TEST_F(MonsterSearch, SeenAgainOnTheWayItStalksWithoutAScream) {
    LoseThePlayerBehindTheWall();
    PlacePlayer(Position() + monster->GetTransform().Forward() * 5.f - glm::vec3(0.f, 0.9f, 0.f));
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Stalk; }, 1.f));
    EXPECT_FALSE(Screaming());
    EXPECT_FALSE(Agent().IsStopped());
    EXPECT_EQ(TargetName(), "Player");
}

TEST_F(MonsterTest, WithinReachItAttacksAndAsksForTheLoseScreenOnceOnTheNextFrame) {
    Build({});
    PlacePlayer({0.f, 0.f, 6.f});
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Attack; }, 5.f));
    EXPECT_FALSE(loseScreen->ActiveSelf()) << "requested on the frame after the attack begins";
    EXPECT_TRUE(Agent().IsStopped());
    EXPECT_LE(glm::distance(Position(), player->GetTransform().Position()), 2.f);
    Steps(1);
    EXPECT_TRUE(loseScreen->ActiveSelf());
    Seconds(2.f);
    EXPECT_EQ(monster->State(), StateAi::Attack) << "until the attack animation ends";
    EXPECT_EQ(Count("ShowLoseScreen"), 1);

    monster->KilledPlayerTrue();
    Steps(1);
    EXPECT_EQ(monster->State(), StateAi::Idle);
    EXPECT_FALSE(monster->CanPatrol());
    EXPECT_EQ(monster->Player(), nullptr);
    // Still standing there, the player is seen again and attacked again; the manager refuses a second screen.
    ASSERT_TRUE(StepUntil([&] { return monster->State() == StateAi::Attack; }, 2.f));
    Steps(1);
    EXPECT_EQ(Count("ShowLoseScreen"), 1);
}

TEST_F(MonsterTest, ALocationShownAgainRunsEachSequenceOnceAndAPauseStopsThem) {
    Setup setup;
    setup.Hidden = true;
    Build(setup);
    // What the manager does when a location comes back: shown, then StartState, before the monster's first start.
    location->SetActive(true);
    monster->StartState();
    Steps(1);
    EXPECT_EQ(engine.Sequences().RunningCount(monster), 2u);
    monster->StartState();
    EXPECT_EQ(engine.Sequences().RunningCount(monster), 2u);

    PlacePlayer({0.f, 0.f, 6.f});
    monster->PauseState();
    Seconds(1.f);
    EXPECT_EQ(engine.Sequences().RunningCount(monster), 0u);
    EXPECT_EQ(monster->Player(), nullptr) << "a paused monster no longer looks";
    EXPECT_NE(monster->State(), StateAi::Stalk);
}

}  // namespace
}  // namespace hush
