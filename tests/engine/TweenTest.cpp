/*
 * Steps a TweenManager by hand and checks how its tweens read, move and finish a value. The
 * fixture holds the manager, a life token for tweens to watch and two floats; FloatTo ties one
 * float to a tween through a getter and a setter and returns the handle that configures or kills
 * it. Update takes two step lengths: the first drives ordinary tweens, the second those switched
 * over by SetUpdate(true). Tests change a float between creation and Update to show when the tween
 * reads it.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <string>

namespace hush::engine {
namespace {

class Tweens : public ::testing::Test {
protected:
    // The lambdas keep a reference to value, so the float has to live as long as the tween can
    // still run; the tests pass fixture members.
    TweenHandle FloatTo(float& value, float end, float duration) {
        return Manager.To(
            Target.Watch(), [&value] { return value; }, [&value](float v) { value = v; }, end, duration);
    }

    TweenManager Manager;
    LifeToken Target;
    float Value = 0.0f;
    float Other = 0.0f;
};

struct EaseCase {
    const char* Name;
    std::optional<Ease> Kind;  // none: the default ease
    float Time;
    float Expected;  // tween from 2 to 6 over 1 s

    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of the bytes of the struct.
    friend void PrintTo(const EaseCase& c, std::ostream* out) { *out << c.Name; }
};

class TweenEase : public Tweens, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEase, ShapesTheValueBetweenStartAndEnd) {
    Value = 2.0f;
    const TweenHandle tween = FloatTo(Value, 6.0f, 1.0f);
    // An empty Kind leaves SetEase uncalled, which is what puts the manager's default ease under
    // test.
    if (GetParam().Kind) tween.SetEase(*GetParam().Kind);
    Manager.Update(GetParam().Time, GetParam().Time);
    EXPECT_FLOAT_EQ(Value, GetParam().Expected);
    EXPECT_TRUE(tween.IsActive());
}

// Expected is 2 + 4 * eased time. OutQuad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375, so 2 + 1.75 =
// 3.75; the second half of InOutQuad at 0.75 gives 1 - 2 * 0.25 * 0.25 = 0.875, so 5.5. The times
// stay below 1 s because the test also expects the tween to be active.
INSTANTIATE_TEST_SUITE_P(Tween, TweenEase,
                         ::testing::Values(EaseCase{"DefaultIsOutQuadAtHalfTime", std::nullopt, 0.5f, 5.0f},
                                           EaseCase{"OutQuad", Ease::OutQuad, 0.25f, 3.75f},
                                           EaseCase{"Linear", Ease::Linear, 0.25f, 3.0f},
                                           EaseCase{"InQuad", Ease::InQuad, 0.25f, 2.25f},
                                           EaseCase{"InOutQuadFirstHalf", Ease::InOutQuad, 0.25f, 2.5f},
                                           EaseCase{"InOutQuadSecondHalf", Ease::InOutQuad, 0.75f, 5.5f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Tweens, ReadsTheStartValueAtTheFirstUpdate) {
    FloatTo(Value, 10.0f, 1.0f).SetEase(Ease::Linear);
    // Set after the tween exists: half-way from 6 to 10 is 8, while a start read at creation would
    // be 0 and give 5.
    Value = 6.0f;
    Manager.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(Value, 8.0f);
}

TEST_F(Tweens, ReadsTheStartValueWhenTheDelayEndsAndCarriesTheLeftoverTime) {
    FloatTo(Value, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(1.0f);
    Value = 1.0f;
    Manager.Update(0.5f, 0.5f);
    EXPECT_EQ(Value, 1.0f);
    Value = 2.0f;
    // The first step used 0.5 s of the 1 s delay. This one uses the other 0.5 s and plays the
    // remaining 0.25 s, starting from the 2 just written: 2 + 8 * 0.25 = 4.
    Manager.Update(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(Value, 4.0f);
}

TEST_F(Tweens, CompletesOnExactEndValueThenCallsBackOnceThenDies) {
    Value = 0.1f;
    int completions = 0;
    // Declared before it is assigned so that the callback can capture it by reference; the
    // callback runs during a later Update, when the handle is already set.
    TweenHandle tween;
    tween = FloatTo(Value, 0.7f, 1.0f).OnComplete([&] {
        ++completions;
        EXPECT_EQ(Value, 0.7f);
        EXPECT_TRUE(tween.IsActive());
    });
    Manager.Update(0.4f, 0.4f);
    Manager.Update(0.4f, 0.4f);
    EXPECT_EQ(completions, 0);
    // The steps add up to 1.2 s and overshoot the end. The checks use exact equality, so the end
    // value itself must be stored, not an interpolation that may round beside 0.7.
    Manager.Update(0.4f, 0.4f);
    EXPECT_EQ(Value, 0.7f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Manager.ActiveCount(), 0u);

    // A marker value: a finished tween that still wrote from Update or from Kill(true) would
    // overwrite it.
    Value = 99.0f;
    Manager.Update(1.0f, 1.0f);
    tween.Kill(true);
    EXPECT_EQ(Value, 99.0f);
    EXPECT_EQ(completions, 1);
}

struct KillCase {
    const char* Name;
    bool Complete;
    float Expected;  // tween from 0 to 10, linear over 1 s, killed at 0.5 s
    int Completions;

    friend void PrintTo(const KillCase& c, std::ostream* out) { *out << c.Name; }
};

class TweenKill : public Tweens, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKill, StopsTheTween) {
    int completions = 0;
    const TweenHandle tween = FloatTo(Value, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Manager.Update(0.5f, 0.5f);
    tween.Kill(GetParam().Complete);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Manager.ActiveCount(), 0u);
    // Neither a later Update nor a second Kill may move the value or call back again, so the
    // expected numbers are checked after both.
    Manager.Update(1.0f, 1.0f);
    tween.Kill(true);
    EXPECT_FLOAT_EQ(Value, GetParam().Expected);
    EXPECT_EQ(completions, GetParam().Completions);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenKill,
                         ::testing::Values(KillCase{"WhereItIs", false, 5.0f, 0},
                                           KillCase{"Completing", true, 10.0f, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Tweens, KillFromAnotherTweensCallbackStopsItInTheSameUpdate) {
    const TweenHandle first = FloatTo(Value, 10.0f, 0.5f).SetEase(Ease::Linear);
    const TweenHandle second = FloatTo(Other, 10.0f, 1.0f).SetEase(Ease::Linear);
    int firstCompletions = 0;
    // Attached once both handles exist, since the callback kills the second tween and then its
    // own, which must not complete a second time.
    first.OnComplete([&] {
        ++firstCompletions;
        second.Kill();
        first.Kill(true);
    });
    Manager.Update(0.25f, 0.25f);
    // Here the first tween reaches its end and kills the second before that one has moved in this
    // step, so Other keeps the 2.5 of the first step instead of reaching 5.
    Manager.Update(0.25f, 0.25f);
    EXPECT_EQ(Value, 10.0f);
    EXPECT_FLOAT_EQ(Other, 2.5f);
    EXPECT_EQ(firstCompletions, 1);
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(Manager.ActiveCount(), 0u);
}

TEST_F(Tweens, TweenCreatedDuringUpdateStartsInTheNextUpdate) {
    // The freed slot after `first` is reused by the tween made in its callback, so the running update reaches it.
    const TweenHandle first = FloatTo(Value, 1.0f, 0.5f);
    FloatTo(Other, 1.0f, 1.0f).Kill();
    TweenHandle created;
    first.OnComplete([&] { created = FloatTo(Other, 10.0f, 1.0f).SetEase(Ease::Linear); });
    Manager.Update(1.0f, 1.0f);
    // Had the running update advanced the new tween by its 1 s, it would already have ended at 10
    // and be inactive.
    ASSERT_TRUE(created.IsActive());
    EXPECT_EQ(Other, 0.0f);
    Other = 4.0f;
    Manager.Update(0.5f, 0.5f);
    // The start is read in this second update, so the value runs from 4: 4 + 6 * 0.5 = 7.
    EXPECT_FLOAT_EQ(Other, 7.0f);
}

TEST_F(Tweens, DestroyedTargetKillsSilently) {
    int completions = 0;
    const TweenHandle running = FloatTo(Value, 10.0f, 1.0f).OnComplete([&] { ++completions; });
    const TweenHandle killedAfterDeath = FloatTo(Other, 10.0f, 1.0f).OnComplete([&] { ++completions; });
    Manager.Update(0.5f, 0.5f);
    Value = 42.0f;
    Other = 42.0f;
    // Ends the life that both tweens watch. One is then killed with completion and the other is
    // left for Update to find; neither may write its end value or call back.
    Target.End();
    killedAfterDeath.Kill(true);
    Manager.Update(1.0f, 1.0f);
    EXPECT_EQ(Value, 42.0f);
    EXPECT_EQ(Other, 42.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(running.IsActive());
    EXPECT_EQ(Manager.ActiveCount(), 0u);
}

TEST_F(Tweens, EmptyWatchMeansNoTarget) {
    int completions = 0;
    // A default LifeWatch differs from one whose target has ended: the tween runs to its end and
    // calls back.
    Manager.To(
        LifeWatch{}, [this] { return Value; }, [this](float v) { Value = v; }, 3.0f, 1.0f)
        .OnComplete([&] { ++completions; });
    Manager.Update(1.0f, 1.0f);
    EXPECT_EQ(Value, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, ScaledTweensStandStillAtTimeScaleZeroWhileUnscaledOnesRun) {
    const TweenHandle scaled = FloatTo(Value, 10.0f, 1.0f).SetEase(Ease::Linear);
    const TweenHandle unscaled = FloatTo(Other, 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Manager.Update(0.0f, 0.5f);
    EXPECT_EQ(Value, 0.0f);
    EXPECT_FLOAT_EQ(Other, 5.0f);
    Manager.Update(0.0f, 0.5f);
    EXPECT_EQ(Other, 10.0f);
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_TRUE(scaled.IsActive());
    // The scaled tween lost nothing while it stood still: its first 0.25 s of scaled time takes it
    // from 0 to 2.5.
    Manager.Update(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(Value, 2.5f);
}

TEST_F(Tweens, ColourTweenMovesAllFourChannels) {
    Color colour{0.0f, 0.2f, 1.0f, 1.0f};
    const Color end{1.0f, 1.0f, 0.0f, 0.0f};
    Manager
        .To(
            Target.Watch(), [&] { return colour; }, [&](Color c) { colour = c; }, end, 1.0f)
        .SetEase(Ease::Linear);
    Manager.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.g, 0.6f);
    EXPECT_FLOAT_EQ(colour.b, 0.5f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    Manager.Update(0.5f, 0.5f);
    EXPECT_EQ(colour, end);
}

TEST_F(Tweens, StaleHandlesDoNothing) {
    const TweenHandle empty;
    empty.Kill(true);
    EXPECT_FALSE(empty.IsActive());

    const TweenHandle old = FloatTo(Value, 10.0f, 1.0f);
    old.Kill();
    const TweenHandle reused = FloatTo(Other, 10.0f, 1.0f);
    // The old handle must not reach the tween created after its own was killed. If SetUpdate(true)
    // did, the Update with zero scaled time below would move Other.
    old.SetUpdate(true).Kill();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(reused.IsActive());
    Manager.Update(0.0f, 0.5f);
    EXPECT_EQ(Other, 0.0f);

    auto shortLived = std::make_unique<TweenManager>();
    const TweenHandle orphan = shortLived->To(
        LifeWatch{}, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    // The handle now outlives its manager, and both Kill and IsActive must cope with that.
    shortLived.reset();
    orphan.Kill(true);
    EXPECT_FALSE(orphan.IsActive());
}

TEST(Color, LerpClampsItsFactor) {
    const Color from = Color::Black();
    const Color to = Color::White();
    EXPECT_EQ(Color::Lerp(from, to, -1.0f), from);
    EXPECT_EQ(Color::Lerp(from, to, 2.0f), to);
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), 0.5f), (Color{0.5f, 0.0f, 0.0f, 0.5f}));
}

}  // namespace
}  // namespace hush::engine
