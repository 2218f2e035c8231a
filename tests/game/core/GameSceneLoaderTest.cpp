/*
 * Checks the gate that loads Game once the ads and the events service have both reported. Each
 * case loads a first scene, sends its reports in order and runs one frame, because a load is only
 * asked for at the report and completes later. Counting builds of Game tells a reload from a scene
 * left alone. The last test goes back to Boot after the gate has opened.
 */
#include <gtest/gtest.h>

#include "core/GameSceneLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace hush {
namespace {

enum class Report { Ads, Events };

struct GateCase {
    const char* Name;
    std::vector<Report> Reports;
    const char* FirstScene;
    const char* Expected;  // the active scene after the frame
};

// GoogleTest finds this through the namespace of GateCase, so it has to stay there; failures then
// show the case's name instead of raw bytes.
void PrintTo(const GateCase& each, std::ostream* out) { *out << each.Name; }

class GameSceneLoaderGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(GameSceneLoaderGate, LoadsTheGameSceneOnTheSecondReportOnly) {
    const GateCase& each = GetParam();
    engine::Engine engine;
    int gameBuilds = 0;
    engine.Scenes().Register("Boot", [](engine::Scene&) {});
    engine.Scenes().Register("Game", [&](engine::Scene&) { ++gameBuilds; });
    engine.Scenes().LoadSceneNow(each.FirstScene);
    // A case that starts in Game has already built it once, and taking the difference leaves that
    // build out.
    const int buildsBefore = gameBuilds;
    GameSceneLoader loader(engine.Scenes());

    for (const Report report : each.Reports) {
        report == Report::Ads ? loader.CompleteAdsServices() : loader.CompleteLoadEventsService();
    }
    EXPECT_EQ(engine.ActiveScene()->Name(), each.FirstScene) << "a load completes in a later frame";
    engine.Frame(0.02f);

    EXPECT_EQ(engine.ActiveScene()->Name(), each.Expected);
    // Wrapped in std::string to compare the text; comparing two char pointers would compare
    // addresses.
    const bool loaded = std::string(each.Expected) == "Game" && std::string(each.FirstScene) != "Game";
    EXPECT_EQ(gameBuilds - buildsBefore, loaded ? 1 : 0);
}

// OneServiceTwice shows that the gate wants both services and not merely two reports. The case
// names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Reports, GameSceneLoaderGate,
    ::testing::Values(GateCase{"AdsThenEvents", {Report::Ads, Report::Events}, "Boot", "Game"},
                      GateCase{"EventsThenAds", {Report::Events, Report::Ads}, "Boot", "Game"},
                      GateCase{"OnlyAds", {Report::Ads}, "Boot", "Boot"},
                      GateCase{"OnlyEvents", {Report::Events}, "Boot", "Boot"},
                      GateCase{"OneServiceTwice", {Report::Ads, Report::Ads}, "Boot", "Boot"},
                      GateCase{"StartedInGame", {Report::Ads, Report::Events}, "Game", "Game"},
                      GateCase{"AReportAgainWhileGameIsActive", {Report::Ads, Report::Events, Report::Events}, "Game",
                               "Game"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GameSceneLoader, AReportAgainAfterTheGateOpenedLoadsAgainOnlyIfGameIsNotActive) {
    engine::Engine engine;
    engine.Scenes().Register("Boot", [](engine::Scene&) {});
    engine.Scenes().Register("Game", [](engine::Scene&) {});
    engine.Scenes().LoadSceneNow("Boot");
    GameSceneLoader loader(engine.Scenes());
    loader.CompleteAdsServices();
    loader.CompleteLoadEventsService();
    engine.Frame(0.02f);
    ASSERT_EQ(engine.ActiveScene()->Name(), "Game");

    engine.Scenes().LoadSceneNow("Boot");
    // Both earlier reports are still remembered, so this single one finds the gate open and loads
    // Game, as Boot is the active scene.
    loader.CompleteAdsServices();
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Game");
}

}  // namespace
}  // namespace hush
