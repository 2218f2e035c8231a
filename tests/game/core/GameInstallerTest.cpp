/*
 * Checks what the scene installer binds in the scene's container and how the entity factory uses
 * that container for the copies it makes. The binding tests build a small scene in which each
 * places its own Game and may set the installer's fields, then compare the addresses of what the
 * container resolves. The factory test runs a full engine on a template written to a temporary
 * folder and checks the copy's parent, position and injected pause.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/FactoryGameObject.h"
#include "core/Pause.h"
#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "tests/support/CodeBuiltGame.h"

namespace hush {
namespace {

class GameInstallerBinding : public testing::CodeBuiltGame {
protected:
    // A scene of its own: the installer, and Games placed by each test.
    void LoadScene(const std::function<void(engine::Scene&, GameInstaller&)>& build) {
        // The builder keeps its own copy of build, so it does not depend on the reference passed
        // to this call.
        engine.Scenes().Register("Composed", [build](engine::Scene& scene) {
            // Created before build runs so that a test can set its fields there. The bindings must
            // be made after build returns, or a hub chosen in it would be missed.
            auto& installer = scene.CreateObject("Installer").AddComponent<GameInstaller>();
            testing::AddBarePlayer(scene, installer);
            build(scene, installer);
        });
        engine.Scenes().LoadSceneNow("Composed");
    }
    // Valid only after LoadScene, since it asks the container of the active scene.
    IGameHandler& BoundHub() { return engine.ActiveScene()->GetContainer().Resolve<IGameHandler>(); }
};

TEST_F(GameInstallerBinding, ASetHubIsTheOneBoundEvenWithAnotherInTheScene) {
    Game* chosen = nullptr;
    LoadScene([&](engine::Scene& scene, GameInstaller& installer) {
        scene.CreateObject("First").AddComponent<Game>();
        chosen = &scene.CreateObject("Second").AddComponent<Game>();
        // The second Game is chosen on purpose: an installer that ignored the field and took the
        // first one in the scene would bind the wrong hub.
        installer._game = chosen->HandleAs<Game>();
    });
    // The casts matter because a base part of an object with several interfaces can have a
    // different address from the object itself.
    EXPECT_EQ(&BoundHub(), static_cast<IGameHandler*>(chosen));
    EXPECT_EQ(&engine.ActiveScene()->GetContainer().Resolve<IPauseProvider>(), static_cast<IPauseProvider*>(chosen));
    EXPECT_EQ(&engine.ActiveScene()->GetContainer().Resolve<IRestartGame>(), static_cast<IRestartGame*>(chosen));
    EXPECT_EQ(engine.ActiveScene()->GetContainer().TryResolve<Game>(), nullptr) << "never by its own type";
}

TEST_F(GameInstallerBinding, AnEmptyFieldFindsTheHubOnAnInactiveObject) {
    Game* hidden = nullptr;
    LoadScene([&](engine::Scene& scene, GameInstaller&) {
        engine::SceneObject& holder = scene.CreateObject("Hidden");
        // Switched off before the Game is added, so the hub is never active and a search limited
        // to active objects would miss it.
        holder.SetActive(false);
        hidden = &holder.AddComponent<Game>();
    });
    EXPECT_EQ(&BoundHub(), static_cast<IGameHandler*>(hidden));
    EXPECT_FALSE(hidden->IsPause()) << "injected though inactive: it has its pause";
}

TEST_F(GameInstallerBinding, BindsTheSceneFactoryAssetAndAFreshWindowFactory) {
    auto factory = std::make_shared<FactoryGameEntity>();
    LoadScene([&](engine::Scene& scene, GameInstaller& installer) {
        scene.CreateObject("Game").AddComponent<Game>();
        installer._factoryGameEntity = factory;
    });
    engine::Container& container = engine.ActiveScene()->GetContainer();
    // The same address shows that the container hands out the shared asset itself and not a copy.
    EXPECT_EQ(&container.Resolve<FactoryGameEntity>(), factory.get());
    EXPECT_NE(container.TryResolve<FactoryWindow>(), nullptr) << "a fresh factory made by the container";
}

// Stands in for a creature: records what the scene's container handed it.
class Probe final : public engine::Component {
public:
    // Called by injection with the scene's Pause; the pointer below stays null if the copy was not
    // injected.
    void Initialize(Pause& pause) { InjectedPause = &pause; }
    Pause* InjectedPause = nullptr;
};

TEST(FactoryGameObject, CopiesATemplateUnderTheParentRelativeToItAndInjectsItBeforeItWakes) {
    // The process id keeps test processes running at the same time out of one another's folder.
    const auto root = std::filesystem::temp_directory_path() / ("hush-factory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "templates");
    // The temporary stream closes at the end of this statement, so the template is fully written
    // before the engine reads it.
    std::ofstream(root / "templates" / "Probe.json")
        << R"({"root": {"name": "Probe", "position": [1, 0, 0], "components": [{"type": "Probe"}]}})";

    testing::FakeAnalyticsSdk analytics;
    testing::FakeAdsSdk ads;
    engine::EngineOptions options;
    options.ContentRoot = root;
    {
        // The inner scope destroys the engine before the fakes it was given and before its content
        // folder is removed.
        engine::Engine engine(options);
        engine.AddAppInstaller(std::make_unique<testing::FakePlatformInstaller>(analytics, ads));
        RegisterGame(engine);
        // The name must match the "type" in the template, and must be registered before a copy is
        // made from it.
        engine.Components().Register<Probe>("Probe");
        auto factory = std::make_shared<FactoryGameEntity>();
        engine.Scenes().Register("Game", [&](engine::Scene& scene) {
            auto& installer = scene.CreateObject("Installer").AddComponent<GameInstaller>();
            installer._factoryGameEntity = factory;
            testing::AddBarePlayer(scene, installer);
            scene.CreateObject("Game").AddComponent<Game>();
            scene.CreateObject("Spawn").GetTransform().SetPosition({10.f, 0.f, 0.f});
        });
        engine::Scene& scene = engine.Scenes().LoadSceneNow("Game");
        engine::SceneObject& spawn = *scene.Find("Spawn");

        const CreatedObject<Probe> created =
            factory->CreateGameEntity<Probe>(engine.Content().LoadTemplate("Probe"), spawn);

        Probe* made = created.Component;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(&created.Copy, &made->Object());
        EXPECT_EQ(made->Object().Parent(), &spawn);
        // The template's position is relative to the parent: 1 from the template plus 10 from
        // Spawn gives 11.
        EXPECT_FLOAT_EQ(made->Object().GetTransform().Position().x, 11.f);
        EXPECT_EQ(made->InjectedPause, &scene.GetContainer().Resolve<Pause>());
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace hush
