/*
 * Runs the player over real physics and checks the body's velocity, the walking sound, the
 * camera's height, the icons and the death animator. Input goes in through the scripted stick, the
 * touch queue or the axes and shows its effect after a step of 0.02 s, while ducking, the bonus,
 * death and extra life are direct calls whose results are read at once. The start yaw and height
 * are read during Build, so they have to be set before it. Within a test the later checks build on
 * the pose and position left by the earlier ones, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/input/Touch.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "tests/game/player/PlayerScene.h"

namespace hush {
namespace {

// A positive magnitude that the tests subtract. It has to equal the gravity of the engine's
// physics, because the expected fall speeds are computed from it.
constexpr float Gravity = 9.81f;

// Stick is in the body's own axes, x to its right and y forward, while Velocity is in world axes,
// with its y member holding the world z.
struct WalkCase {
    const char* Name;
    float Yaw;
    glm::vec2 Stick;
    // Expected horizontal velocity (x, z) at `_speed` 4.
    glm::vec2 Velocity;
};

class PlayerWalking : public testing::PlayerScene, public ::testing::WithParamInterface<WalkCase> {};

// In the air, so the fall shows that the vertical speed is the physics' own; the body starts with a sideways push
// that the first step replaces.
TEST_P(PlayerWalking, SetsTheHorizontalVelocityAlongTheBodysAxesAndLeavesTheFallAlone) {
    const WalkCase& walk = GetParam();
    bodyYaw = walk.Yaw;
    // Ten steps last 0.2 s and fall only about 0.2, so the body never reaches the floor.
    startHeight = 20.f;
    Build();
    // The look would ease the body's yaw towards its own target (0) on every step.
    Look().SetEnabled(false);
    Body().SetVelocity({-3.f, 0.f, 5.f});
    stick.SetScriptDirection(walk.Stick.x, walk.Stick.y);
    const glm::vec3 start = Position();

    constexpr int steps = 10;
    Steps(steps);

    const glm::vec3 velocity = Body().Velocity();
    EXPECT_NEAR(velocity.x, walk.Velocity.x, 1e-4f);
    EXPECT_NEAR(velocity.z, walk.Velocity.y, 1e-4f);
    // Ten steps add up to 9.81 * 0.02 * 10 = 1.962 downwards. A walk that also wrote the vertical
    // speed would lose what earlier steps had built up.
    EXPECT_NEAR(velocity.y, -Gravity * Step * steps, 1e-3f) << "the fall is gravity's alone";
    // Every step moved by the velocity it set, the first one included: no step of lag, no leftover push.
    const glm::vec3 moved = Position() - start;
    // HalfRight should move 2 * 0.02 * 10 = 0.4. If the push of -3 lasted for one step, x would
    // come out 0.1 short, far outside the tolerance.
    EXPECT_NEAR(moved.x, walk.Velocity.x * Step * steps, 1e-3f);
    EXPECT_NEAR(moved.z, walk.Velocity.y * Step * steps, 1e-3f);

    const bool walking = walk.Stick != glm::vec2(0.f);
    EXPECT_EQ(ThePlayer().IsMovement(), walking);
    EXPECT_EQ(WalkSound().IsPlaying(), walking);
    // Direction reports the stick as it was given, not turned by the body's yaw.
    EXPECT_EQ(ThePlayer().Direction(), walk.Stick);
}

// At yaw 90 the body's right is world -z and its forward is world +x, so the stick (0.6, 0.8) at
// speed 4 gives x = 3.2 and z = -2.4. At yaw 30 half right is 2 * cos 30 = 1.732 in x and -2 * sin
// 30 = -1 in z. The two resting cases check that a turned body does not drift.
INSTANTIATE_TEST_SUITE_P(Stick, PlayerWalking,
                         ::testing::Values(WalkCase{"AtRest", 0.f, {0.f, 0.f}, {0.f, 0.f}},
                                           WalkCase{"HalfRight", 0.f, {0.5f, 0.f}, {2.f, 0.f}},
                                           WalkCase{"HalfRightTurned90", 90.f, {0.5f, 0.f}, {0.f, -2.f}},
                                           WalkCase{"HalfRightTurned30", 30.f, {0.5f, 0.f}, {1.7320508f, -1.f}},
                                           WalkCase{"Forward", 0.f, {0.f, 1.f}, {0.f, 4.f}},
                                           WalkCase{"DiagonalTurned90", 90.f, {0.6f, 0.8f}, {3.2f, -2.4f}},
                                           WalkCase{"AtRestTurned30", 30.f, {0.f, 0.f}, {0.f, 0.f}}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.Name); });

class PlayerTest : public testing::PlayerScene {};

TEST_F(PlayerTest, LettingGoStopsTheBodyInTheNextStepAndTheSoundWithIt) {
    Build();
    stick.SetScriptDirection(1.f, 0.f);
    EXPECT_FALSE(ThePlayer().IsMovement()) << "no movement step has run yet";
    Steps(5);
    ASSERT_TRUE(ThePlayer().IsMovement());
    ASSERT_TRUE(WalkSound().IsPlaying());
    // Six steps last 0.12 s, well short of the looped clip's 0.6 s, so the time cannot wrap round
    // and upset the comparison below.
    const float soundTime = WalkSound().Time();
    Steps(1);
    EXPECT_GT(WalkSound().Time(), soundTime) << "a sound already playing is not restarted";

    stick.SetScriptDirection(0.f, 0.f);
    Steps(1);
    // Taken after the step that stops the body, so the five later steps must add nothing. The body
    // has no friction, so only the player's own velocity write can stop it.
    const glm::vec3 stopped = Position();
    EXPECT_NEAR(Body().Velocity().x, 0.f, 1e-5f);
    EXPECT_FALSE(ThePlayer().IsMovement());
    EXPECT_FALSE(WalkSound().IsPlaying());
    Steps(5);
    EXPECT_NEAR(Position().x, stopped.x, 1e-4f);
}

TEST_F(PlayerTest, AFingerOnTheLeftHalfWalksThePlayerInTheFrameItMoves) {
    Build();
    // The touch only lands here. With no drag yet the stick has no deflection, so the player must
    // still be at rest after this step.
    engine.GetInput().QueueTouch(3, engine::TouchPhase::Began, {200.f, 300.f});
    Steps(1);
    // Read after the landing step, so the distance below covers the drag's frame alone: 4 * 0.02 =
    // 0.08.
    const glm::vec3 before = Position();
    ASSERT_FALSE(ThePlayer().IsMovement());

    // A drag of the whole stick radius to the right: full speed along the body's right axis.
    engine.GetInput().QueueTouch(3, engine::TouchPhase::Moved, {200.f + stick.Radius(), 300.f});
    Steps(1);
    EXPECT_TRUE(ThePlayer().IsMovement());
    EXPECT_NEAR(Position().x - before.x, StandingSpeed * Step, 1e-3f);
    EXPECT_EQ(Look().FingerId(), -1) << "the left half belongs to the stick, not to the look";
}

TEST_F(PlayerTest, TheAxesWalkThePlayerWhileTheStickRests) {
    Build();
    // The on-screen stick is untouched, so the bound desktop stick answers with the axes; -1 on
    // the second one walks backwards along z.
    engine.GetInput().SetScriptAxes(0.f, -1.f);
    Steps(2);
    EXPECT_NEAR(Body().Velocity().z, -StandingSpeed, 1e-4f);
    EXPECT_TRUE(ThePlayer().IsMovement());
}

// Locks is the expected outcome. StartDucked chooses which way the blocked press would have gone:
// down from standing or up from ducking.
struct CeilingCase {
    const char* Name;
    const char* Tag;
    bool StartDucked;
    bool Locks;
};

class PlayerUnderAVolume : public testing::PlayerScene, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(PlayerUnderAVolume, OnlyACeilingLocksTheDuckToggleInBothDirections) {
    const CeilingCase& test = GetParam();
    Build([&](engine::Scene& scene) { Volume(scene, "Volume", test.Tag, 2.f, 4.f); });
    // Pressed at x = 0, outside the volume, where the toggle is still free.
    if (test.StartDucked) ThePlayer().Ducking();
    const float cameraY = CameraY();
    const float speed = ThePlayer().CurrentSpeed();

    // Stops near the middle of the volume. A standing walk covers 0.08 per step, so it can pass 3
    // by nearly that much, hence the tolerance of 0.1 below.
    WalkRightUntil(3.f);
    ASSERT_NEAR(Position().x, 3.f, 0.1f);
    EXPECT_EQ(ThePlayer().IsCanStandUp(), !test.Locks);
    ThePlayer().Ducking();
    // A locked press must change nothing at all, so pose, camera and speed are compared with the
    // values read before entering.
    if (test.Locks) {
        EXPECT_EQ(ThePlayer().IsDuck(), test.StartDucked);
        EXPECT_FLOAT_EQ(CameraY(), cameraY);
        EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), speed);
    } else {
        EXPECT_EQ(ThePlayer().IsDuck(), !test.StartDucked);
    }

    // Out of the far side (the capsule's radius is 0.4): the toggle answers again.
    const bool duckBefore = ThePlayer().IsDuck();
    // At x = 5 the capsule's near side is at 4.6, clear of the volume's end at 4. Ducked at speed
    // 1 the two units take about 100 steps, well inside the walk's guard of 2000.
    WalkRightUntil(5.f);
    EXPECT_TRUE(ThePlayer().IsCanStandUp());
    ThePlayer().Ducking();
    EXPECT_EQ(ThePlayer().IsDuck(), !duckBefore);
}

// The "Water" case has the same box and trigger, which shows that the tag decides and not the
// contact.
INSTANTIATE_TEST_SUITE_P(Volumes, PlayerUnderAVolume,
                         ::testing::Values(CeilingCase{"CeilingStanding", "Ceiling", false, true},
                                           CeilingCase{"CeilingDucking", "Ceiling", true, true},
                                           CeilingCase{"OtherTag", "Water", false, false}),
                         [](const ::testing::TestParamInfo<CeilingCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(PlayerTest, LeavingEitherOfTwoOverlappingCeilingsUnlocksTheToggle) {
    Build([](engine::Scene& scene) {
        Volume(scene, "A", "Ceiling", 2.f, 5.f);
        Volume(scene, "B", "Ceiling", 4.f, 7.f);
    });
    // Ducks before the first ceiling, since the press would be ignored inside it.
    ThePlayer().Ducking();
    ASSERT_TRUE(ThePlayer().IsDuck());

    // With a radius of 0.4 the capsule covers about 2.4 to 3.2 here, 4.1 to 4.9 at the second stop
    // and 5.6 to 6.4 at the third. A spans 2 to 5 and B 4 to 7, which gives A alone, both, then B
    // alone.
    WalkRightUntil(2.8f);  // in A
    EXPECT_FALSE(ThePlayer().IsCanStandUp());
    WalkRightUntil(4.5f);  // in A and B
    EXPECT_FALSE(ThePlayer().IsCanStandUp());
    ThePlayer().Ducking();
    EXPECT_TRUE(ThePlayer().IsDuck());

    WalkRightUntil(6.f);  // out of A, still in B
    EXPECT_TRUE(ThePlayer().IsCanStandUp()) << "one exit unlocks, whatever else still covers the player";
    ThePlayer().Ducking();
    EXPECT_FALSE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
}

TEST_F(PlayerTest, DuckingLowersTheCameraSlowsTheWalkAndSwapsTheIcons) {
    Build();
    ASSERT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed);
    ThePlayer().Ducking();
    EXPECT_TRUE(ThePlayer().IsDuck());
    // The height is local to the body: 0.8 - 1 = -0.2, just below the body's centre and still
    // above the floor.
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed);
    EXPECT_TRUE(StandUpIconShown());
    EXPECT_FALSE(SitDownIconShown());

    stick.SetScriptDirection(0.f, 1.f);
    Steps(2);
    EXPECT_NEAR(Body().Velocity().z, DuckSpeed, 1e-4f) << "the walk uses the current speed";

    ThePlayer().Ducking();
    EXPECT_FALSE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed);
    EXPECT_FALSE(StandUpIconShown());
    EXPECT_TRUE(SitDownIconShown());
}

TEST_F(PlayerTest, TheBonusWhileDuckingStandsTheViewUpButLeavesTheToggleDown) {
    Build();
    ThePlayer().Ducking();
    // The pose and the duck flag are separate. The bonus sets the standing pose, with its camera
    // height, icons and speed of 4 * 2 = 8, and leaves the flag set.
    ThePlayer().ActivateBonusSpeed();
    EXPECT_TRUE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 2.f);
    EXPECT_TRUE(SitDownIconShown());
    EXPECT_FALSE(StandUpIconShown());

    // The next press only clears the flag: the pose was already standing.
    ThePlayer().Ducking();
    EXPECT_FALSE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 2.f);

    // Flag and pose agree again, so this press really ducks, and the bonus still doubles the
    // speed: 1 * 2 = 2.
    ThePlayer().Ducking();
    EXPECT_TRUE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed * 2.f);
}

TEST_F(PlayerTest, DuckingWithTheBonusDoublesTheDuckSpeedAndEndingItStandsUp) {
    Build();
    ThePlayer().ActivateBonusSpeed();
    ThePlayer().Ducking();
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed * 2.f);
    stick.SetScriptDirection(1.f, 0.f);
    Steps(2);
    EXPECT_NEAR(Body().Velocity().x, DuckSpeed * 2.f, 1e-4f);

    // Ending the bonus applies the standing pose too, so the speed goes to 4 and not back to the
    // duck speed of 1, although the flag stays set.
    ThePlayer().DisableBonusSpeed();
    EXPECT_FALSE(ThePlayer().IsBonusSpeed());
    EXPECT_TRUE(ThePlayer().IsDuck()) << "the bonus never touches the toggle";
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed);
}

TEST_F(PlayerTest, TheBonusIgnoresTheCeilingLock) {
    Build([](engine::Scene& scene) { Volume(scene, "Crawl", "Ceiling", 2.f, 4.f); });
    // The duck comes before the walk because the ceiling would block the press. The bonus then
    // raises the view under the volume, where Ducking() could not.
    ThePlayer().Ducking();
    WalkRightUntil(3.f);
    ASSERT_FALSE(ThePlayer().IsCanStandUp());
    ThePlayer().ActivateBonusSpeed();
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 2.f);
}

// In the air, so the fall shows that a pause stops the walk but not gravity.
TEST_F(PlayerTest, APauseWhileWalkingStopsTheSoundAndTheWalkButNotTheFall) {
    startHeight = 20.f;
    Build();
    stick.SetScriptDirection(1.f, 0.f);
    Steps(3);
    ASSERT_TRUE(WalkSound().IsPlaying());
    ASSERT_NEAR(Body().Velocity().x, StandingSpeed, 1e-3f);

    pause.PauseGame();
    // The stick turns to another axis during the pause, so reading it would show up as movement in
    // z or as a changed Direction.
    stick.SetScriptDirection(0.f, 1.f);
    Steps(1);
    EXPECT_FALSE(WalkSound().IsPlaying()) << "stopped in the first paused step";
    EXPECT_TRUE(ThePlayer().IsMovement()) << "keeps its last answer";
    // The body has neither friction nor drag: without the stop it would glide on through the pause.
    EXPECT_NEAR(Body().Velocity().x, 0.f, 1e-5f) << "stopped in the first paused step";
    const glm::vec3 paused = Position();
    // Read after the first paused step, so exactly five steps of gravity follow: 9.81 * 0.02 * 5 =
    // 0.981 more downward speed.
    const float fall = Body().Velocity().y;
    Steps(5);
    EXPECT_NEAR(Position().x, paused.x, 1e-4f);
    EXPECT_NEAR(Position().z, paused.z, 1e-4f) << "the stick is not read while paused";
    EXPECT_NEAR(Body().Velocity().y, fall - Gravity * Step * 5, 1e-3f) << "a fall goes on";
    EXPECT_LT(Position().y, paused.y);
    EXPECT_EQ(ThePlayer().Direction(), glm::vec2(1.f, 0.f));
    EXPECT_FALSE(WalkSound().IsPlaying());

    pause.UnPauseGame();
    // The first step after the pause takes up the direction set during it: x stays at 0 and z goes
    // to full speed.
    Steps(1);
    EXPECT_NEAR(Body().Velocity().x, 0.f, 1e-4f);
    EXPECT_NEAR(Body().Velocity().z, StandingSpeed, 1e-4f);
    EXPECT_TRUE(WalkSound().IsPlaying());
}

TEST_F(PlayerTest, SetSpeedWhileDuckingUsesTheStandingSpeedUntilThePoseChanges) {
    Build();
    ThePlayer().Ducking();
    // The argument is a multiplier and not a speed: 4 * 1.5 = 6 even though the player is ducking.
    // The duck speed of 1 * 1.5 appears only after a fresh duck, two presses later.
    ThePlayer().SetSpeed(1.5f);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 1.5f);
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f) << "the camera stays low";

    ThePlayer().Ducking();
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 1.5f);
    ThePlayer().Ducking();
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed * 1.5f);

    ThePlayer().ActivateBonusSpeed();
    // While the bonus is on, its factor of 2 wins: the result is 8 and not 4 * 3 = 12.
    ThePlayer().SetSpeed(3.f);
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), StandingSpeed * 2.f) << "the bonus multiplier is the one in effect";
}

TEST_F(PlayerTest, DieThenExtraLifeLeavesThePlayerInThePoseItHad) {
    Build();
    ThePlayer().Ducking();
    Steps(1);
    ASSERT_TRUE(Look().Enabled());

    ThePlayer().Die();
    EXPECT_TRUE(DeathAnimator().Enabled());
    EXPECT_FALSE(Look().Enabled());
    // The rebind puts the view back where the animator first found it, then the death clip drops it.
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);
    // Fifty steps are one second, the length of the clip, so the view has reached its last key.
    Steps(50);
    EXPECT_NEAR(CameraY(), 0.2f, 1e-4f);
    EXPECT_TRUE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed);

    ThePlayer().ExtraLife();
    EXPECT_FALSE(DeathAnimator().Enabled());
    EXPECT_TRUE(Look().Enabled());
    EXPECT_TRUE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(ThePlayer().CurrentSpeed(), DuckSpeed);
    EXPECT_TRUE(ThePlayer().IsCanStandUp());
    // The clip had left the view at 0.2, so -0.2 shows that the ducking height was put back.
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f) << "the view is back at the ducking height, not on the floor";
    // More steps show that the disabled animator no longer writes the camera's position.
    Steps(10);
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f);

    // The toggle goes on from the pose it had.
    ThePlayer().Ducking();
    EXPECT_FALSE(ThePlayer().IsDuck());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight);

    // A second death plays the clip from the top again.
    ThePlayer().Die();
    Steps(1);
    // A clip resumed from its end would hold the view at 0.2. One step into the drop from 0.8 it
    // is still above 0.7.
    EXPECT_GT(CameraY(), 0.7f);
    Steps(50);
    EXPECT_NEAR(CameraY(), 0.2f, 1e-4f);
}

TEST_F(PlayerTest, AnExtraLifeWithoutADeathOnlySwitchesTheAnimatorAndTheLook) {
    Build();
    ThePlayer().Ducking();
    Look().SetEnabled(false);
    // Sets the look and the animator as a death would, but without Die() and without running a
    // step, so the clip never moves the camera. ExtraLife then has to leave the view at the height
    // the duck gave it.
    DeathAnimator().SetEnabled(true);
    ThePlayer().ExtraLife();
    EXPECT_FALSE(DeathAnimator().Enabled());
    EXPECT_TRUE(Look().Enabled());
    EXPECT_FLOAT_EQ(CameraY(), CameraHeight - 1.f);
    EXPECT_TRUE(ThePlayer().IsDuck());
}

}  // namespace
}  // namespace hush
