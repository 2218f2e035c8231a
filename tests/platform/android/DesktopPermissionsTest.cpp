#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Preferences.h"
#include "engine/ui/Text.h"
#include "platform/android/DesktopPermissions.h"
#include "tests/platform/android/AndroidTestSupport.h"

namespace hush::platform {
namespace {

using testing::FindActive;
using testing::FrameTime;
using testing::Tap;
using testing::TempDirectory;

constexpr std::string_view Microphone = RecordAudioPermission;
// A second permission, asked for while the microphone's dialog is open.
constexpr std::string_view Camera = "android.permission.CAMERA";

using Answer = std::pair<std::string, bool>;

// Every answer the permissions deliver, in order.
struct AnswerLog {
    // The callback captures this, so the log must stay at one address while it is subscribed. It
    // copies the permission's name into a string, because a view need not outlive the call.
    explicit AnswerLog(IPermissions& permissions)
        : _subscription(permissions.PermissionAnswered.Subscribe(
              [this](std::string_view permission, bool granted) { Answers.emplace_back(permission, granted); })) {}

    std::vector<Answer> Answers;

private:
    // Declared after Answers, so the list exists before the first callback can come and the
    // subscription is destroyed before the list.
    engine::Subscription _subscription;
};

// Objects of that name in the active scene, inactive ones included.
int CountObjects(engine::Engine& engine, std::string_view name) {
    int count = 0;
    engine.ActiveScene()->ForEachObject([&](engine::SceneObject& object) {
        count += object.Name() == name ? 1 : 0;
        return true;
    });
    return count;
}

TEST(DesktopPermissions, GrantedAndDeniedModesAnswerInTheNextFrameWithoutADialog) {
    struct Case {
        PermissionMode Mode;
        bool GrantedAtStart;
        bool Answer;
    };
    // GrantedAtStart is the state before anything is asked; Answer is what a request must deliver
    // once the permission has been taken away.
    for (const Case& each : {Case{PermissionMode::Granted, true, true}, Case{PermissionMode::Denied, false, false}}) {
        SCOPED_TRACE(std::string(WordOf(each.Mode)));
        const TempDirectory folder;
        int gameClicks = 0;
        engine::Engine engine;
        testing::LoadGameScene(engine, gameClicks);
        DesktopPermissions permissions(engine, each.Mode, folder.Path / DesktopPermissions::FileName, "Hush");
        const AnswerLog log(permissions);
        EXPECT_EQ(permissions.HasUserAuthorizedPermission(Microphone), each.GrantedAtStart);

        // Revoked as on the settings page, so that granted mode has something to grant.
        permissions.SetGranted(Microphone, false);
        permissions.RequestUserPermission(Microphone);
        // The request call only records what is due. Nothing is delivered from inside it, so a
        // caller is never answered before its own call has returned.
        EXPECT_EQ(permissions.PendingRequest(), Microphone);
        EXPECT_TRUE(log.Answers.empty());

        // One frame delivers the one answer, stores the state and clears the pending request, all
        // without building a dialog.
        engine.Frame(FrameTime);
        EXPECT_EQ(log.Answers, (std::vector<Answer>{{std::string(Microphone), each.Answer}}));
        EXPECT_EQ(permissions.HasUserAuthorizedPermission(Microphone), each.Answer);
        EXPECT_TRUE(permissions.PendingRequest().empty());
        EXPECT_FALSE(permissions.IsDialogShowing());
        EXPECT_EQ(CountObjects(engine, "PermissionDialog"), 0);

        // Further frames must not deliver the same answer again, so the count stays at 1.
        for (int i = 0; i < 5; ++i) engine.Frame(FrameTime);
        EXPECT_EQ(log.Answers.size(), 1u);
        // These modes set the phone's state for one run: nothing is written for a later one.
        EXPECT_FALSE(std::filesystem::exists(folder.Path / DesktopPermissions::FileName));
    }
}

TEST(DesktopPermissions, RequestMadeDuringAFrameIsAnsweredInALaterOne) {
    engine::Engine engine;
    // A pointer, because the handler has to subscribe before the permissions exist. It is set
    // before the first frame, which is when the handler first follows it.
    DesktopPermissions* asked = nullptr;
    // Subscribed before the permissions listen: in frame 1 it asks just before they deliver what is due.
    const engine::Subscription asker = engine.FrameBegun.Subscribe([&] {
        if (engine.GetTime().FrameCount() == 1) asked->RequestUserPermission(Microphone);
    });
    DesktopPermissions permissions(engine, PermissionMode::Denied, {}, "Hush");
    asked = &permissions;
    const AnswerLog log(permissions);

    // Frame 1 makes the request and must end with no answer, although the permissions' turn comes
    // after the asker's in that same frame. Frame 2 delivers it, giving a count of 1.
    engine.Frame(FrameTime);
    EXPECT_TRUE(log.Answers.empty());
    engine.Frame(FrameTime);
    EXPECT_EQ(log.Answers.size(), 1u);
}

TEST(DesktopPermissions, RequestForAGrantedPermissionDoesNothing) {
    for (const PermissionMode mode : {PermissionMode::Granted, PermissionMode::Prompt}) {
        SCOPED_TRACE(std::string(WordOf(mode)));
        int gameClicks = 0;
        engine::Engine engine;
        testing::LoadGameScene(engine, gameClicks);
        DesktopPermissions permissions(engine, mode, {}, "Hush");
        // Prompt mode needs this call to reach the granted state. The log is attached only
        // afterwards, so whatever it held would have come from the request.
        permissions.SetGranted(Microphone, true);
        const AnswerLog log(permissions);

        permissions.RequestUserPermission(Microphone);
        // Nothing becomes pending, so there is no answer for the following frames to deliver. A
        // caller has to check the state first and not wait for the event.
        EXPECT_TRUE(permissions.PendingRequest().empty());
        EXPECT_FALSE(permissions.IsDialogShowing());
        for (int i = 0; i < 3; ++i) engine.Frame(FrameTime);
        EXPECT_TRUE(log.Answers.empty());
        EXPECT_TRUE(permissions.HasUserAuthorizedPermission(Microphone));
    }
}

// Prompt mode over a running game scene whose full-screen button would take any press the dialog let through.
class PromptTest : public ::testing::Test {
protected:
    PromptTest() { Start(); }

    // Ends the run before and starts another on the same folder. The log goes first, then the
    // permissions it listens to, then the engine they were built on. Each run gets an empty log,
    // but the click count carries on.
    void Start() {
        _answers.reset();
        _permissions.reset();
        _engine.reset();
        engine::EngineOptions options;
        options.DataDirectory = _folder.Path;
        _engine = std::make_unique<engine::Engine>(options);
        testing::LoadGameScene(*_engine, _gameClicks);
        _permissions = std::make_unique<DesktopPermissions>(*_engine, PermissionMode::Prompt, RememberedFile(), "Hush");
        _answers = std::make_unique<AnswerLog>(*_permissions);
    }

    [[nodiscard]] std::filesystem::path RememberedFile() const { return _folder.Path / DesktopPermissions::FileName; }

    // The order matters for teardown, which runs from the last member to the first: log,
    // permissions, engine, then the click counter and the folder.
    TempDirectory _folder;
    int _gameClicks = 0;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<DesktopPermissions> _permissions;
    std::unique_ptr<AnswerLog> _answers;
};

TEST_F(PromptTest, RequestShowsTheDialogInTheActiveSceneAboveTheGame) {
    _permissions->RequestUserPermission(Microphone);

    EXPECT_TRUE(_permissions->IsDialogShowing());
    engine::SceneObject* dialog = FindActive(*_engine, "PermissionDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetComponent<engine::RectTransform>()->SortOrder, SystemDialogSortOrder);
    const engine::SceneObject* message = FindActive(*_engine, "PermissionMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetComponent<engine::Text>()->GetText(), "Allow Hush to record audio?");
    for (const char* name : {"PermissionAllowButton", "PermissionDenyButton"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* button = FindActive(*_engine, name);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetComponent<engine::Button>(), nullptr);
        // The ray must end on the button object itself, so neither the dialog's own backdrop nor
        // the game's full-screen button may lie in front of it.
        const glm::vec2 centre = button->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        const engine::Component* hit = _engine->Events().Raycast(centre);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(&hit->Object(), button);
    }
    // The backdrop takes presses beside the dialog: the game below gets none.
    _engine->Events().PointerDown(0, {10.f, 10.f});
    _engine->Events().PointerUp(0, {10.f, 10.f});
    _engine->Frame(FrameTime);
    EXPECT_EQ(_gameClicks, 0);
    // A press beside the dialog is not a denial: no answer is delivered.
    EXPECT_TRUE(_answers->Answers.empty());
    EXPECT_FALSE(_permissions->HasUserAuthorizedPermission(Microphone));
}

TEST_F(PromptTest, EachButtonAppliesItsAnswerAndClosesTheDialog) {
    struct Case {
        const char* Button;
        bool Granted;
    };
    for (const Case& each : {Case{"PermissionAllowButton", true}, Case{"PermissionDenyButton", false}}) {
        SCOPED_TRACE(each.Button);
        // A fresh phone: the answer of the case before would be remembered.
        std::filesystem::remove_all(_folder.Path);
        Start();
        _permissions->RequestUserPermission(Microphone);
        Tap(*_engine, each.Button);

        // The log is new since Start, so this also proves that one press gives exactly one answer.
        EXPECT_EQ(_answers->Answers, (std::vector<Answer>{{std::string(Microphone), each.Granted}}));
        EXPECT_EQ(_permissions->HasUserAuthorizedPermission(Microphone), each.Granted);
        EXPECT_FALSE(_permissions->IsDialogShowing());
        EXPECT_EQ(FindActive(*_engine, "PermissionDialog"), nullptr);
        // FindActive would miss a dialog that was only hidden. This count includes inactive
        // objects, so the dialog has to be gone from the scene.
        EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 0);
        EXPECT_EQ(_gameClicks, 0);
    }
}

TEST_F(PromptTest, AnswerIsRememberedForTheNextRunOutsideTheGamesPreferences) {
    struct Case {
        const char* Button;
        bool Granted;
    };
    for (const Case& each : {Case{"PermissionAllowButton", true}, Case{"PermissionDenyButton", false}}) {
        SCOPED_TRACE(each.Button);
        std::filesystem::remove_all(_folder.Path);
        Start();
        _permissions->RequestUserPermission(Microphone);
        Tap(*_engine, each.Button);
        // The answer belongs to the phone and not to the game, so the game's own preferences must
        // not hold it, either in the run that gave it or in the next.
        EXPECT_FALSE(_engine->Prefs().HasKey(Microphone));

        Start();
        // The file is expected in both cases: a denial is written down just like a grant.
        EXPECT_TRUE(std::filesystem::exists(RememberedFile()));
        EXPECT_EQ(_permissions->HasUserAuthorizedPermission(Microphone), each.Granted);
        EXPECT_FALSE(_permissions->IsDialogShowing());
        EXPECT_FALSE(_engine->Prefs().HasKey(Microphone));
        // A denial may be asked about again; a grant needs no asking.
        _permissions->RequestUserPermission(Microphone);
        EXPECT_EQ(_permissions->IsDialogShowing(), !each.Granted);
    }
}

TEST_F(PromptTest, OneDialogAtATime) {
    // Only the first request counts. The repeated one and the camera's are dropped, not queued:
    // the pending request stays the microphone's, and one press later the log holds a single
    // answer and the camera is still not granted.
    _permissions->RequestUserPermission(Microphone);
    _permissions->RequestUserPermission(Microphone);
    _permissions->RequestUserPermission(Camera);
    _engine->Frame(FrameTime);
    EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 1);
    EXPECT_EQ(_permissions->PendingRequest(), Microphone);

    Tap(*_engine, "PermissionAllowButton");
    EXPECT_EQ(_answers->Answers, (std::vector<Answer>{{std::string(Microphone), true}}));
    EXPECT_FALSE(_permissions->HasUserAuthorizedPermission(Camera));

    // Once answered, the next request gets its own dialog.
    _permissions->RequestUserPermission(Camera);
    EXPECT_TRUE(_permissions->IsDialogShowing());
    EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 1);
}

TEST_F(PromptTest, OpenDialogIsBuiltAgainInAReloadedScene) {
    _permissions->RequestUserPermission(Microphone);
    // Kept to prove below that the reload really replaced the scene, and with it the objects of
    // the old dialog.
    const engine::Scene* before = _engine->ActiveScene();
    _engine->Scenes().ReloadActiveScene();
    _engine->Frame(FrameTime);
    ASSERT_NE(_engine->ActiveScene(), before);

    // The request outlives the scene it was shown in. Its dialog is built once in the new scene,
    // and pressing it gives one answer, not one for each dialog built.
    EXPECT_TRUE(_permissions->IsDialogShowing());
    EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 1);
    Tap(*_engine, "PermissionAllowButton");
    EXPECT_EQ(_answers->Answers.size(), 1u);
    EXPECT_TRUE(_permissions->HasUserAuthorizedPermission(Microphone));
    EXPECT_EQ(_gameClicks, 0);
}

TEST_F(PromptTest, DialogDestroyedByTheGameIsBuiltAgainNextFrame) {
    _permissions->RequestUserPermission(Microphone);
    // Destroying the dialog's objects is not an answer. The request stays open, and the two frames
    // leave time for the old dialog to go and a new one to be built.
    _engine->ActiveScene()->Destroy(*FindActive(*_engine, "PermissionDialog"));
    _engine->Frame(FrameTime);
    _engine->Frame(FrameTime);
    EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 1);
    Tap(*_engine, "PermissionDenyButton");
    EXPECT_EQ(_answers->Answers, (std::vector<Answer>{{std::string(Microphone), false}}));
}

TEST_F(PromptTest, PermissionsGoneWhileTheDialogIsOpenLeaveNothingBehindToPress) {
    _permissions->RequestUserPermission(Microphone);
    // Read while the dialog still exists, because its button cannot be found once the permissions
    // are gone.
    const glm::vec2 allow =
        FindActive(*_engine, "PermissionAllowButton")->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    _answers.reset();
    _permissions.reset();

    _engine->Events().PointerDown(0, allow);
    _engine->Events().PointerUp(0, allow);
    _engine->Frame(FrameTime);
    EXPECT_EQ(CountObjects(*_engine, "PermissionDialog"), 0);
    // The same spot that held the allow button now belongs to the game's full-screen button, so
    // the press counts there: 1, where an open dialog would have kept it at 0.
    EXPECT_EQ(_gameClicks, 1);
}

TEST(DesktopPermissions, RequestBeforeAnySceneShowsTheDialogInTheFirstOne) {
    int gameClicks = 0;
    engine::Engine engine;
    DesktopPermissions permissions(engine, PermissionMode::Prompt, {}, "Hush");
    permissions.RequestUserPermission(Microphone);
    // True although there is no scene to hold any object yet: this reports the open request, and
    // the dialog appears once a scene is loaded.
    EXPECT_TRUE(permissions.IsDialogShowing());

    testing::LoadGameScene(engine, gameClicks);
    Tap(engine, "PermissionAllowButton");
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission(Microphone));
    EXPECT_EQ(gameClicks, 0);
}

}  // namespace
}  // namespace hush::platform
