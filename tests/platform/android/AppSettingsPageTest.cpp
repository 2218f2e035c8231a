#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Container.h"
#include "engine/ui/Text.h"
#include "platform/android/DesktopAndroid.h"
#include "tests/platform/android/AndroidTestSupport.h"

namespace hush::platform {
namespace {

using testing::FindActive;
using testing::FrameTime;
using testing::Tap;
using testing::TempDirectory;

constexpr std::string_view Microphone = RecordAudioPermission;

// A run in prompt mode over a full-screen game button, with its data directory kept across restarts.
class AppSettingsPageTest : public ::testing::Test {
protected:
    AppSettingsPageTest() { Start(); }

    // Ends the run before, if there was one, and begins another on the same folder. The android is
    // built on a reference to the engine, so it has to go first. The click count is not reset and
    // adds up over restarts.
    void Start() {
        _android.reset();
        _engine.reset();
        engine::EngineOptions options;
        options.DataDirectory = _folder.Path;
        _engine = std::make_unique<engine::Engine>(options);
        testing::LoadGameScene(*_engine, _gameClicks);
        AndroidOptions android;
        android.Permission = PermissionMode::Prompt;
        android.PackageIdentifier = "org.example.quiet";
        _android = std::make_unique<DesktopAndroid>(*_engine, android, _folder.Path);
    }

    // As the game opens it: through the interface only.
    void OpenPage() {
        IAppSettings& settings = _android->SettingsPage();
        settings.OpenApplicationDetails();
    }

    [[nodiscard]] bool Granted() const { return _android->Permissions().HasUserAuthorizedPermission(Microphone); }

    [[nodiscard]] std::string Label(std::string_view name) const {
        const engine::SceneObject* object = FindActive(*_engine, name);
        return object ? object->GetComponent<engine::Text>()->GetText() : "<none>";
    }

    // Members are destroyed in reverse order: the android before its engine, and both before the
    // folder they work in and the counter the scene's button adds to.
    TempDirectory _folder;
    int _gameClicks = 0;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<DesktopAndroid> _android;
};

TEST_F(AppSettingsPageTest, ApplicationDetailsOpenTheAppsPageAboveTheGame) {
    OpenPage();

    EXPECT_TRUE(_android->SettingsPage().IsOpen());
    engine::SceneObject* page = FindActive(*_engine, "AppSettingsPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetComponent<engine::RectTransform>()->SortOrder, SystemPageSortOrder);
    EXPECT_EQ(Label("AppSettingsApplication"), "Hush (org.example.quiet)");
    EXPECT_EQ(Label("AppSettingsPermissionState"), "Microphone: Not allowed");
    for (const char* name : {"AppSettingsAllowButton", "AppSettingsDenyButton", "AppSettingsCloseButton"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* button = FindActive(*_engine, name);
        ASSERT_NE(button, nullptr);
        // The hit must belong to the button object itself, so anything of the page or the game
        // lying in front of it would fail here.
        const glm::vec2 centre = button->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        const engine::Component* hit = _engine->Events().Raycast(centre);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(&hit->Object(), button);
    }
    // A press near the corner, beside the buttons, must neither reach the full-screen game button
    // nor close the page. The frame lets the press take effect before the checks.
    _engine->Events().PointerDown(0, {5.f, 5.f});
    _engine->Events().PointerUp(0, {5.f, 5.f});
    _engine->Frame(FrameTime);
    EXPECT_EQ(_gameClicks, 0);
    EXPECT_TRUE(_android->SettingsPage().IsOpen());
}

TEST_F(AppSettingsPageTest, EachButtonSetsThePermissionClosesThePageAndIsRemembered) {
    struct Case {
        const char* Button;
        bool Before;
        bool After;
    };
    // Allow and deny each start from the opposite state, since a button that did nothing would
    // otherwise pass. Close is tried from both states because it has to keep either one.
    const Case cases[] = {
        {"AppSettingsAllowButton", false, true},
        {"AppSettingsDenyButton", true, false},
        {"AppSettingsCloseButton", false, false},
        {"AppSettingsCloseButton", true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.Button) + (each.Before ? " from granted" : " from not granted"));
        // Wiped before the restart, so that no case starts with the permission the case before it
        // left on disk.
        std::filesystem::remove_all(_folder.Path);
        Start();
        _android->Permissions().SetGranted(Microphone, each.Before);
        OpenPage();
        EXPECT_EQ(Label("AppSettingsPermissionState"), each.Before ? "Microphone: Allowed" : "Microphone: Not allowed");

        Tap(*_engine, each.Button);
        EXPECT_EQ(Granted(), each.After);
        EXPECT_FALSE(_android->SettingsPage().IsOpen());
        EXPECT_EQ(FindActive(*_engine, "AppSettingsPage"), nullptr);
        EXPECT_EQ(_gameClicks, 0);

        // The old objects are gone, so the state now comes from the folder. In the last case no
        // button changed anything: the true read here is the one SetGranted stored.
        Start();
        EXPECT_EQ(Granted(), each.After);
        EXPECT_FALSE(_android->SettingsPage().IsOpen());
    }
}

TEST_F(AppSettingsPageTest, DeniedInTheDialogThenAllowedOnThePage) {
    // A denial in the dialog is not final. The page can still turn it into a grant, and the later
    // of the two answers is the one a restart finds.
    _android->Permissions().RequestUserPermission(Microphone);
    Tap(*_engine, "PermissionDenyButton");
    ASSERT_FALSE(Granted());

    OpenPage();
    Tap(*_engine, "AppSettingsAllowButton");
    EXPECT_TRUE(Granted());

    Start();
    EXPECT_TRUE(Granted());
}

TEST_F(AppSettingsPageTest, SecondStartWhileOpenKeepsOnePage) {
    // The second call comes while the page is open and must not build another. Objects are counted
    // by name, because IsOpen alone could not tell one page from two.
    OpenPage();
    OpenPage();
    _engine->Frame(FrameTime);
    int pages = 0;
    _engine->ActiveScene()->ForEachObject([&](engine::SceneObject& object) {
        pages += object.Name() == "AppSettingsPage" ? 1 : 0;
        return true;
    });
    EXPECT_EQ(pages, 1);
}

TEST_F(AppSettingsPageTest, InstallBindsEveryStandIn) {
    engine::Container container;
    _android->InstallBindings(container);
    container.Start();
    // Addresses are compared, so the interface and the concrete type must both lead to the very
    // object the android hands out. A second instance in the container would split the permission
    // state in two.
    EXPECT_EQ(&container.Resolve<IPermissions>(), &_android->Permissions());
    EXPECT_EQ(&container.Resolve<DesktopPermissions>(), &_android->Permissions());
    EXPECT_EQ(&container.Resolve<IAppSettings>(), &_android->SettingsPage());
    EXPECT_EQ(&container.Resolve<AppSettingsPage>(), &_android->SettingsPage());
    EXPECT_EQ(&container.Resolve<IEchoCancelerPlugin>(), &_android->EchoCanceler());
}

}  // namespace
}  // namespace hush::platform
