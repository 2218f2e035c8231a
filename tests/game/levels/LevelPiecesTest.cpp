/*
 * Runs small scenes built in code to check separate pieces of the level: the key's random start
 * points, the timed switch between areas, the roaming wanderer and the load errors for wrong
 * content. Most tests open their scene through Load(), which also runs one frame; the content
 * error cases register and load theirs directly, because the load is expected to throw. Time
 * advances in fixed steps of 0.02 s. Much of the behaviour is observed through debug log lines, so
 * changing those messages in the components breaks tests here.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>

#include "engine/ContentLoader.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "levels/LevelSwitch.h"
#include "levels/MurkwellCharacterController.h"
#include "levels/ResetPosition.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

class ResetPositionTest : public testing::LevelCodeScene {};

TEST_F(ResetPositionTest, TheKeyGoesToARandomPointOfItsOwnKeepingItsLocalTurn) {
    engine::SceneObject* key = nullptr;
    Load([&](engine::Scene& scene) {
        auto& start = (key = &scene.CreateObject("Key"))->AddComponent<ResetPosition>();
        key->GetTransform().SetLocalEulerAngles({0.f, 30.f, 0.f});
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject& point = scene.CreateObject("Point" + std::to_string(i));
            point.GetTransform().SetPosition({4.f * static_cast<float>(i), 1.f, 2.f});
            point.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
            start.startPos.push_back(point.GetHandle());
        }
    });
    auto& start = *key->GetComponent<ResetPosition>();
    // If the three points are drawn evenly, the chance that 60 draws miss one of them is about 3 *
    // (2/3)^60, below one in a billion, so the comparison with {0, 1, 2} is not left to luck.
    std::set<int> chosen;
    for (int i = 0; i < 60; ++i) {
        start.RestartPos();
        const int at = start.CurrentPos();
        chosen.insert(at);
        ASSERT_EQ(key->Parent()->Name(), "Point" + std::to_string(at));
        ASSERT_NEAR(glm::length(key->GetTransform().LocalPosition()), 0.f, 1e-6f);
        // The point is turned by 90 degrees and the key by 30 relative to its parent. Keeping the
        // key's world turn of 30 on the first move would give a local angle of -60 instead.
        ASSERT_NEAR(key->GetTransform().LocalEulerAngles().y, 30.f, 1e-3f);
    }
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));

    // Points whose objects are gone are no choice.
    key->SetParent(nullptr);
    // The key has just been detached, since it may be hanging from one of these points and would
    // be destroyed along with it.
    engine.ActiveScene()->Destroy(*Find("Point0"));
    engine.ActiveScene()->Destroy(*Find("Point2"));
    Steps(1);
    for (int i = 0; i < 10; ++i) {
        start.RestartPos();
        // The index still refers to the original list of three, so the one remaining point is 1
        // and not 0.
        EXPECT_EQ(start.CurrentPos(), 1);
    }
    engine.ActiveScene()->Destroy(*Find("Point1"));
    Steps(1);
    EXPECT_EQ(Find("Key"), nullptr) << "it went with its point";
}

class LevelSwitchTest : public testing::LevelCodeScene {};

// The component logs "1", "2" and "3" as its cycle advances, and the test reads its progress from
// those counts. "1" comes at the start, "2" with the placing about 1 s in, "3" about 3 s in
// together with the next "1", and the second placing at about 4 s.
TEST_F(LevelSwitchTest, PlacesThePlayerInTheSecondAreaEveryThreeSecondsWhileActive) {
    engine::SceneObject* player = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::SceneObject* panel = nullptr;
    Load([&](engine::Scene& scene) {
        engine::SceneObject& first = scene.CreateObject("Area1");
        engine::SceneObject& second = scene.CreateObject("Area2");
        second.SetActive(false);
        engine::SceneObject& start = scene.CreateObject("Start", &second);
        start.GetTransform().SetPosition({10.f, 0.f, 5.f});
        start.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
        player = &scene.CreateObject("Player");
        camera = &scene.CreateObject("Camera", player);
        panel = &scene.CreateObject("Fade");
        auto& area = scene.CreateObject("Switch").AddComponent<LevelSwitch>();
        area.Level1 = first.GetHandle();
        area.Level2 = second.GetHandle();
        area._player = player->GetHandle();
        area._camera = camera->GetHandle();
        area.startPos = start.GetHandle();
        area.attenuationPunel = panel->GetHandle();
    });
    EXPECT_EQ(Count("1"), 1);
    // Stops 0.1 s short of the one-second mark and then goes 0.1 s past it, which brackets the
    // moment without depending on the exact frame.
    Seconds(0.9f);
    EXPECT_EQ(Count("2"), 0);
    Seconds(0.2f);
    EXPECT_EQ(Count("2"), 1);
    EXPECT_TRUE(Shown("Area2"));
    EXPECT_FALSE(Shown("Area1"));
    EXPECT_NEAR(glm::distance(player->GetTransform().Position(), glm::vec3(10.f, 0.f, 5.f)), 0.f, 1e-5f);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.f, 1e-3f);

    // Moved meanwhile: three seconds after the first placing it is placed again.
    player->GetTransform().SetPosition({0.f, 0.f, 0.f});
    Seconds(1.9f);
    EXPECT_EQ(Count("3"), 0);
    EXPECT_TRUE(panel->ActiveSelf());
    Seconds(0.2f);
    EXPECT_EQ(Count("3"), 1);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Count("1"), 2);
    Seconds(1.f);
    EXPECT_EQ(Count("2"), 2);
    EXPECT_NEAR(player->GetTransform().Position().x, 10.f, 1e-5f);

    Find("Switch")->SetActive(false);
    // Six seconds would hold two more cycles, so a timer that survived the deactivation would
    // raise the count.
    Seconds(6.f);
    EXPECT_EQ(Count("2"), 2) << "the cycle ends with its object";
}

// A wanderer on a 20 x 20 floor: it idles 1 s of real time at each point within 5 m of itself.
class WandererTest : public testing::LevelCodeScene {
protected:
    // Load() runs the first frame, and the wanderer picks a point by then, so Picks() is already 1
    // when this returns.
    void Build(glm::vec3 at, float reach = 5.f) {
        Load([=, this](engine::Scene& scene) {
            Floor(scene, 20.f, 20.f);
            engine::SceneObject& object = scene.CreateObject("Murkwell");
            object.GetTransform().SetPosition(at);
            object.AddComponent<engine::NavMeshAgent>().SetSpeed(3.f);
            wanderer = &object.AddComponent<MurkwellCharacterController>();
            wanderer->idleTime = 1.f;
            wanderer->stoppingDistanceToPoint = 0.3f;
            wanderer->findMaxDistance = reach;
        });
    }
    // Counts the points chosen so far by the line the wanderer logs for each, recognised by its
    // opening "pos: (".
    [[nodiscard]] int Picks() const {
        int picks = 0;
        for (const auto& line : log.Lines) picks += line.Text.starts_with("pos: (") ? 1 : 0;
        return picks;
    }
    MurkwellCharacterController* wanderer = nullptr;
};

TEST_F(WandererTest, WalksToReachablePointsAndItsIdleCountsRealTimeEvenWithTimeStopped) {
    Build({0.f, 0.f, 0.f});
    ASSERT_EQ(Picks(), 1);
    const glm::vec3 first = wanderer->TargetPosition();
    EXPECT_LE(glm::length(first), 10.f);
    EXPECT_TRUE(engine.GetNavigation().SamplePosition(first, 0.01f).Hit) << "on the mesh";
    auto& agent = *wanderer->GetComponent<engine::NavMeshAgent>();
    // The lambda steps until the agent stops and gives up after 500 frames, which are 10 s, so a
    // stuck wanderer fails the test instead of hanging it.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500 && !agent.IsStopped(); ++i) Steps(1);
        return agent.IsStopped();
    }()) << "it reaches its point and stops";
    EXPECT_LE(glm::distance(wanderer->GetTransform().Position(), first), 0.3f);

    // Time stands still; the pause at the point does not.
    engine.GetTime().SetTimeScale(0.f);
    // Slightly longer than the idle of 1 s. A pause measured in scaled time would not advance at
    // scale 0, and Picks() would stay at 1.
    Seconds(1.2f);
    EXPECT_EQ(Picks(), 2);
    EXPECT_FALSE(agent.IsStopped());
    EXPECT_NE(wanderer->TargetPosition(), first);
    engine.GetTime().SetTimeScale(1.f);
}

struct HiddenWanderer {
    const char* Name;
    // Hidden while it idles at a reached point (its idle ends with the hiding), or on its way to one.
    bool WhileIdling;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the parameter by its name;
// without it the struct would be printed as raw bytes.
void PrintTo(const HiddenWanderer& value, std::ostream* out) { *out << value.Name; }

class WandererHidden : public WandererTest, public ::testing::WithParamInterface<HiddenWanderer> {};

// Hiding its object drops the agent from the crowd (its path with it) and ends the idle: shown again, the wanderer
// sets off for a new point and goes on roaming.
TEST_P(WandererHidden, WalksAgainOnceShown) {
    Build({0.f, 0.f, 0.f});
    auto& agent = *wanderer->GetComponent<engine::NavMeshAgent>();
    if (GetParam().WhileIdling) {
        for (int i = 0; i < 500 && !agent.IsStopped(); ++i) Steps(1);
        ASSERT_TRUE(agent.IsStopped());
    } else {
        Steps(3);
        ASSERT_FALSE(agent.IsStopped()) << "still on its way";
    }
    wanderer->Object().SetActive(false);
    Seconds(2.f);
    // Taken after the two hidden seconds, so that the increase tested below belongs to the showing
    // alone.
    const int picks = Picks();

    wanderer->Object().SetActive(true);
    Steps(1);
    EXPECT_EQ(Picks(), picks + 1) << "a new point at once";
    EXPECT_FALSE(agent.IsStopped());
    // Adds up the path frame by frame. The distance between the first and last position would not
    // do, because a roaming wanderer can end up close to where it began.
    float walked = 0.f;
    glm::vec3 last = wanderer->GetTransform().Position();
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        walked += glm::distance(last, wanderer->GetTransform().Position());
        last = wanderer->GetTransform().Position();
    }
    EXPECT_GT(walked, 2.f);
    // One pick came with the showing; at least two more have to follow within the 10 s walked
    // above.
    EXPECT_GE(Picks(), picks + 3) << "it reaches points and idles at them as before";
}

INSTANTIATE_TEST_SUITE_P(When, WandererHidden,
                         ::testing::Values(HiddenWanderer{"WhileIdling", true}, HiddenWanderer{"OnItsWay", false}),
                         [](const ::testing::TestParamInfo<HiddenWanderer>& info) {
                             return std::string(info.param.Name);
                         });

// A reach of 0 finds no point of the mesh (it lies a little above the floor the wanderer stands on).
TEST_F(WandererTest, WithNoMeshInReachItStaysAndTriesAgain) {
    // The wanderer stands away from the origin, so a target left at zero would not pass for its
    // own place.
    Build({1.f, 0.f, 2.f}, /*reach=*/0.f);
    EXPECT_EQ(wanderer->TargetPosition(), wanderer->GetTransform().Position()) << "its own place, not (inf, inf, inf)";
    EXPECT_EQ(Picks(), 1);
    EXPECT_TRUE(log.Lines.back().Text.starts_with("pos: (1.00, 0."));
    Seconds(2.5f);
    EXPECT_GE(Picks(), 2) << "it keeps looking, once per idle";
}

struct BadContent {
    const char* Name;
    // The objects of a scene with one mistake.
    const char* Objects;
    const char* Error;
};

void PrintTo(const BadContent& value, std::ostream* out) { *out << value.Name; }

class LevelContentErrors : public testing::LevelCodeScene, public ::testing::WithParamInterface<BadContent> {};

TEST_P(LevelContentErrors, FailTheLoadNamingObjectComponentAndField) {
    const BadContent& bad = GetParam();
    // The builder wraps the case's object list into a whole scene document. The path passed last
    // is what the expected messages begin with.
    engine.Scenes().Register("Bad", [this, &bad](engine::Scene& scene) {
        engine.Content().BuildScene(scene,
                                    nlohmann::json{{"scene", "Bad"}, {"objects", nlohmann::json::parse(bad.Objects)}},
                                    "scenes/bad.json");
    });
    try {
        engine.Scenes().LoadSceneNow("Bad");
        // Reached when the load did not throw. The handler below takes ContentError alone; an
        // exception of another type leaves the test body and GoogleTest reports it as a failure.
        FAIL() << "loaded";
    } catch (const engine::ContentError& error) {
        EXPECT_EQ(std::string(error.what()), bad.Error);
    }
}

// Messages are compared whole, so rewording one in the code means changing it here. The view angle
// case also supplies a patrol point, because an empty ring is an error of its own and could be
// reported instead of the 200 that lies outside 30 to 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelContentErrors,
    ::testing::Values(
        BadContent{"AKeyWithoutStartPoints",
                   R"([{"id": "k", "name": "Key", "components": [{"type": "ResetPosition"}]}])",
                   "scenes/bad.json: object 'Key', component ResetPosition: field 'startPos' is empty: a key needs a "
                   "start point"},
        BadContent{"AMonsterWithoutAPatrolRing",
                   R"([{"name": "Monster", "components": [{"type": "MonsterController", "points": []}]}])",
                   "scenes/bad.json: object 'Monster', component MonsterController: field 'points' is empty: a monster "
                   "needs a patrol point"},
        BadContent{"FewerKeysThanLocations", R"([{"id": "a", "name": "A"}, {"id": "b", "name": "B"},
            {"name": "GlobalValue", "components": [{"type": "GlobalValue", "locations": ["a", "b"], "keys": []}]}])",
                   "scenes/bad.json: object 'GlobalValue', component GlobalValue: field 'keys' has 0 entries for 2 "
                   "locations: every location needs its key"},
        BadContent{"NoLocation", R"([{"name": "GlobalValue", "components": [{"type": "GlobalValue"}]}])",
                   "scenes/bad.json: object 'GlobalValue', component GlobalValue: field 'locations' is empty: the mode "
                   "needs a location"},
        BadContent{"AViewAngleOutOfRange",
                   R"([{"id": "p", "name": "P"}, {"name": "Monster", "components": [{"type": "MonsterController",
                       "points": ["p"], "viewAngle": 200}]}])",
                   "scenes/bad.json: object 'Monster', component MonsterController: field 'viewAngle' is 200, editor "
                   "range is 30 to 180"}),
    [](const ::testing::TestParamInfo<BadContent>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace hush
