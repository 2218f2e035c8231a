#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/render/Picture.h"
#include "engine/render/PictureFile.h"
#include "tests/support/HushProcess.h"
#include "tests/support/XvfbDisplay.h"

namespace hush::app {
namespace {

namespace fs = std::filesystem;

float Brightness(engine::Color c) { return (c.r + c.g + c.b) / 3.f; }

// The mean colour of a square of pixels around (x, y), from the top-left: the film grain averages out.
engine::Color Patch(const engine::Picture& picture, int x, int y, int half = 6) {
    engine::Color sum = engine::Color::Clear();
    int count = 0;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            const engine::Color c = picture.At(x + dx, y + dy);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.f};
            ++count;
        }
    }
    return {sum.r / count, sum.g / count, sum.b / count, 1.f};
}

// The brightest pixel of a rectangle, from the top-left: whether anything there reads at all.
float Brightest(const engine::Picture& picture, int left, int top, int right, int bottom) {
    float brightest = 0.f;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) brightest = std::max(brightest, Brightness(picture.At(x, y)));
    }
    return brightest;
}

// The game in its window on a display of the test's own, each frame a fixed 1/60 s, as fast as it draws.
class GameWindow : public testing::HushProcess {
protected:
    void SetUp() override {
        ASSERT_TRUE(_display.Ready()) << "Xvfb could not start (scripts/install-deps installs xvfb)";
    }

    int Play(const std::string& arguments, const std::string& script) {
        return Run("--fixed-frames " + arguments, script, 1, /*headless=*/false);
    }
    [[nodiscard]] engine::Picture Shot(const std::string& name) const {
        return engine::ReadPictureFile(_dir / (name + ".png"));
    }
    [[nodiscard]] std::string Shoot(double at, const std::string& name) const {
        return R"({"at": )" + std::to_string(at) + R"(, "screenshot": ")" + (_dir / (name + ".png")).string() + R"("})";
    }
    [[nodiscard]] std::string Errors() const {
        std::ifstream in(_dir / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    hush::testing::XvfbDisplay _display;
};

TEST_F(GameWindow, APopupCoversTheCentreThatPlayShowsTheWorldIn) {
    ASSERT_EQ(Play("--permission prompt --mic none",
                   "[" + Shoot(0.2, "window") + "," +
                   R"({"at": 0.3, "click": "HeadphonesPopupOkButton"},)"
                   R"({"at": 0.5, "click": "CompleteButton"},)"
                   R"({"at": 0.8, "click": "MicrophonePopupOkButton"},)" +
                       Shoot(1.2, "dialog") + "," +
                       R"({"at": 1.2, "click": "PermissionAllowButton"},)"
                       R"({"at": 1.5, "click": "CompleteButton"},)" +
                       Shoot(2.0, "play") + "]"),
              0)
        << Errors();
    // The settings window of a first start, 960 x 636 about the centre, with the headphones advice in its free
    // corner: its title reads, and nothing of the HUD reads beside it or through it.
    const engine::Picture window = Shot("window");
    EXPECT_GT(Brightest(window, 420, 75, 860, 115), 0.8f) << "the window's title";
    EXPECT_GT(Brightest(window, 200, 470, 610, 520), 0.8f) << "the advice's text";
    EXPECT_LT(Brightest(window, 380, 22, 460, 40), 0.2f) << "the settings button above the window, dimmed";
    EXPECT_LT(Brightest(window, 1125, 200, 1255, 250), 0.2f) << "the speed bonus's label beside the window, dimmed";
    EXPECT_LT(Brightest(window, 1095, 205, 1115, 245), 0.15f) << "nor through the window, in its margin over the label";
    const engine::Picture dialog = Shot("dialog");
    const engine::Picture play = Shot("play");
    ASSERT_EQ(dialog.Width, 1280);
    ASSERT_EQ(dialog.Height, 720);
    const engine::Color covered = Patch(dialog, 640, 360);
    EXPECT_GT(Brightness(covered), 0.95f) << "the platform's permission dialog sits in the middle of the screen";
    EXPECT_LT(Brightness(Patch(play, 640, 360)), 0.85f) << "playing, the middle shows the level through its fog";
    EXPECT_GT(Brightness(Patch(play, 640, 14)), 0.15f) << "the sky at the top of the frame by day";
    EXPECT_GT(Patch(play, 640, 14).b, Patch(play, 640, 14).r) << "a bluish sky";
}

TEST_F(GameWindow, TheSkyAtTheTopOfTheFrameDarkensWhenNightFalls) {
    // The game's content with a night that falls after one second of walking (then fifteen of dusk), in a smaller
    // window so that the frames come quickly; the strip along the top of the frame is free of the UI.
    const fs::path content = _dir / "content";
    fs::copy(HUSH_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(content / "scenes" / "game.json"));
    for (auto& object : scene.at("objects")) {
        if (object.value("name", "") != "TimeDay") continue;
        for (auto& component : object.at("components")) component["_secondToNight"] = 1;
    }
    std::ofstream(content / "scenes" / "game.json") << scene.dump();
    ASSERT_EQ(Play("--screen 640x360 --permission granted --mic none --content " + content.string(),
                   "["
                   R"({"at": 0.2, "click": "HeadphonesPopupOkButton"},)"
                   R"({"at": 0.3, "click": "CompleteButton"},)" +
                       Shoot(0.4, "day") + "," + R"({"at": 0.5, "stick": [-1, 0]},)" + Shoot(18.0, "night") + "," +
                       R"({"at": 18.0, "quit": true}])"),
              0)
        << Errors();
    const engine::Color day = Patch(Shot("day"), 320, 8, 4);
    const engine::Color night = Patch(Shot("night"), 320, 8, 4);
    EXPECT_GT(Brightness(day), 0.2f) << "a misty day";
    EXPECT_GT(day.b, day.r) << "bluish";
    EXPECT_LT(Brightness(night), 0.12f) << "the night's sky, or the fog that hides it";
    EXPECT_LT(Brightness(night), Brightness(day) * 0.4f);
}

// The level mode's first frame in each of its locations (the saved level picks it): the middle of the frame holds
// the walls and the floor lit by the torch and the lamps, the strip under the top of the frame (left of the level's
// label) the dark ceiling or the night sky, which the fog keeps from black.
TEST_F(GameWindow, TheLevelModesFirstFrameShowsItsLitLocationUnderADarkTop) {
    const std::string locations[] = {"house floor", "cellar", "yard"};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(locations[level]);
        fs::create_directories(_dir / "data");
        std::ofstream(_dir / "data" / "preferences.json")
            << nlohmann::json{{"version", 1}, {"values", {{"SaveLevel", {{"type", "int"}, {"value", level}}}}}}.dump();
        ASSERT_EQ(Play("--mode level --mic synth:0.05@0", "[" + Shoot(0.3, "level") + R"(, {"at": 0.3, "quit": true}])"),
                  0)
            << Errors();
        const engine::Picture shot = Shot("level");
        const float middle = Brightness(Patch(shot, 640, 360));
        const float top = Brightness(Patch(shot, 400, 110));
        EXPECT_GT(middle, 0.12f) << "lit geometry where the level stands";
        EXPECT_GT(top, 0.01f) << "the fog and the sky keep the top from black";
        EXPECT_LT(top, 0.08f) << "a dark ceiling or a night sky";
        EXPECT_GT(middle, top * 3.f);
    }
}

TEST_F(GameWindow, TheMetersBarGrowsWithALoudMicrophone) {
    // Quiet at first (0.05 x sensitivity 10 = 0.5), then loud (4) but under the limit of 5.
    ASSERT_EQ(Play("--permission granted --mic synth:0.05@0,0.4@1.5",
                   "["
                   R"({"at": 0.3, "click": "HeadphonesPopupOkButton"},)"
                   R"({"at": 0.5, "click": "CompleteButton"},)" +
                       Shoot(1.3, "quiet") + "," + Shoot(2.5, "loud") + "," + R"({"at": 2.5, "quit": true}])"),
              0)
        << Errors();
    // The meter is 320 px wide from x = 940; its fill, white, starts 3 px in and is 6 px short of the value's share
    // of the width. The row y = 38 runs through its middle.
    const auto filled = [](const engine::Picture& picture) {
        int count = 0;
        for (int x = 943; x < 1257; ++x) count += Brightness(picture.At(x, 38)) > 0.8f ? 1 : 0;
        return count;
    };
    const int quiet = filled(Shot("quiet"));
    const int loud = filled(Shot("loud"));
    EXPECT_NEAR(quiet, 320 * 0.05 - 6, 2) << "a twentieth of the track";
    EXPECT_NEAR(loud, 320 * 0.4 - 6, 2) << "four tenths of the track";
}

TEST_F(GameWindow, TheLoseScreenChartsTheLastTenSecondsWithTheLimitAndTheLoss) {
    // A quiet room (0.5 on the meter) for the game's first seconds, then a cry (8) at 4 s that loses.
    ASSERT_EQ(Play("--permission granted --mic synth:0.05@0,0.8@4",
                   "["
                   R"({"at": 0.3, "click": "HeadphonesPopupOkButton"},)"
                   R"({"at": 0.5, "click": "CompleteButton"},)" +
                       Shoot(4.6, "lost") + "," + R"({"at": 4.6, "quit": true}])"),
              0)
        << Errors();
    const engine::Picture lost = Shot("lost");
    // The chart: 820 x 150 px from (230, 535), top-left origin; meter values 0 to 10 bottom to top; game time from
    // 10 s before the loss to 3% of that after it.
    const int left = 230, top = 535, width = 820, height = 150;
    const auto rowOf = [&](float meter) { return top + height - static_cast<int>(meter / 10.f * height); };
    const auto columnOf = [&](float secondsBeforeLoss) {
        return left + static_cast<int>((10.f - secondsBeforeLoss) / 10.3f * width);
    };
    // The brightest, or reddest, pixel of a short run across (dx) or down (dy), so the lines' anti-aliasing is found.
    const auto brightest = [&](int x, int y, int dx, int dy, int count) {
        float best = 0.f;
        for (int i = 0; i < count; ++i) best = std::max(best, Brightness(lost.At(x + i * dx, y + i * dy)));
        return best;
    };
    const auto reddest = [&](int x, int y) {
        float best = -1.f;
        for (int dy = -3; dy <= 3; ++dy) {
            const engine::Color c = lost.At(x, y + dy);
            best = std::max(best, c.r - (c.g + c.b) / 2.f);
        }
        return best;
    };
    for (const int x : {left + 40, left + 400, left + 780}) {
        SCOPED_TRACE(x);
        EXPECT_GT(reddest(x, rowOf(5.f)), 0.5f) << "the limit line runs across at 5";
    }
    EXPECT_GT(brightest(columnOf(2.f), rowOf(0.5f) - 4, 0, 1, 9), 0.7f) << "the quiet room before the cry, at 0.5";
    EXPECT_LT(brightest(columnOf(2.f), top + 4, 0, 1, 40), 0.3f) << "and nothing loud above it then";
    EXPECT_LT(brightest(columnOf(8.f), rowOf(0.5f) - 4, 0, 1, 9), 0.3f) << "no line before the game began";
    EXPECT_GT(brightest(columnOf(0.f) - 6, top + 5, 1, 0, 13), 0.7f) << "the mark of the moment of the loss";
    EXPECT_LT(brightest(left + width - 8, top + 5, 1, 0, 6), 0.3f) << "which stands clear of the chart's edge";
}

TEST_F(GameWindow, ScreenshotsEverySoManySecondsLandInTheFolder) {
    const fs::path folder = _dir / "shots";
    ASSERT_EQ(Play("--permission granted --mic none --seconds 1.05 --screenshot-every 0.5 " + folder.string(), ""), 0)
        << Errors();
    EXPECT_TRUE(fs::is_regular_file(folder / "shot-0001.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "shot-0002.png"));
    EXPECT_FALSE(fs::exists(folder / "shot-0003.png"));
    EXPECT_EQ(engine::ReadPictureFile(folder / "shot-0002.png").Width, 1280);
}

class NoWindow : public testing::HushProcess {};

TEST_F(NoWindow, WithoutADisplayTheRunSaysHowToPlayHeadlessInOneLine) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const int code = Run("--mic none --seconds 1", "", 1, /*headless=*/false);
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(code, 1);
    std::ifstream in(_dir / "stderr.txt");
    std::string line, first;
    int lines = 0;
    while (std::getline(in, line)) {
        if (lines++ == 0) first = line;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(first.rfind("hush: cannot open the game's window: ", 0), 0u) << first;
    EXPECT_NE(first.find("run with --headless to play without a window"), std::string::npos) << first;
}

TEST_F(NoWindow, AHeadlessRunHasNoPictureToShoot) {
    EXPECT_EQ(Run("", R"([{"at": 0.1, "screenshot": "never.png"}])"), 3);
    EXPECT_EQ(Lines("log:").back(),
              "log:" + (_dir / "script1.json").string() +
                  ": step 0 (at 0.1): screenshot 'never.png': this run draws no picture (it has no window)");
    EXPECT_FALSE(fs::exists("never.png"));
    EXPECT_EQ(Run("--screenshot-every 1 " + (_dir / "shots").string(), ""), 2) << "a headless run cannot take them";
}

}  // namespace
}  // namespace hush::app
