#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace hush::platform::testing {

inline constexpr float FrameTime = 1.f / 60.f;

// A fresh folder per test, removed afterwards.
class TempDirectory {
public:
    TempDirectory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
               ("hush-android-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }

    std::filesystem::path Path;
};

// Counts the clicks of the Button on its object for as long as it lives.
class ClickCounter final : public engine::Component {
public:
    explicit ClickCounter(int& clicks) : _clicks(clicks) {}
    void Awake() override {
        _click = GetComponent<engine::Button>()->OnClick.Subscribe([this] { ++_clicks; });
    }

private:
    int& _clicks;
    engine::Subscription _click;
};

// Registers "Game", a full-screen game button "GameButton" whose clicks count into `clicks`, and loads it.
inline engine::Scene& LoadGameScene(engine::Engine& engine, int& clicks) {
    engine.Scenes().Register("Game", [&clicks](engine::Scene& scene) {
        engine::SceneObject& object = scene.CreateObject("GameButton");
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.AnchorMin = {0.f, 0.f};
        rect.AnchorMax = {1.f, 1.f};
        rect.SizeDelta = {0.f, 0.f};
        rect.SortOrder = 100;
        object.AddComponent<engine::Image>();
        object.AddComponent<engine::Button>();
        object.AddComponent<ClickCounter>(clicks);
    });
    return engine.Scenes().LoadSceneNow("Game");
}

// An active object of the active scene, or null.
inline engine::SceneObject* FindActive(engine::Engine& engine, std::string_view name) {
    engine::Scene* scene = engine.ActiveScene();
    return scene ? scene->Find(name) : nullptr;
}

// As a player's tap: pointer 0 down and up at the centre of the object's rectangle, delivered in the next frame.
inline void Tap(engine::Engine& engine, std::string_view name) {
    engine::SceneObject* object = FindActive(engine, name);
    ASSERT_NE(object, nullptr) << "no active '" << name << "' in the scene";
    const glm::vec2 centre = object->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    engine.Events().PointerDown(0, centre);
    engine.Events().PointerUp(0, centre);
    engine.Frame(FrameTime);
}

}  // namespace hush::platform::testing
