/*
 * Builds a complete night scene around a fake player, so that tests can release scares and step
 * time by hand. A test makes its scares, sets Configure and calls Load, which creates the floor,
 * player, canvas, installer and night components, runs Configure and loads the scene at once. The
 * world's pointers to those objects are null until Load has run, so Spawn and Zone belong inside
 * Configure and stepping comes after Load. Log lines are collected in memory, and windows are
 * counted as children of the canvas.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FactoryGameObject.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "core/IPlayerBody.h"
#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/PictureLibrary.h"
#include "engine/ui/RectTransform.h"
#include "night/ModelScream.h"
#include "night/NightPictures.h"
#include "night/NightRegistration.h"
#include "night/Position.h"
#include "night/SpawnPositions.h"
#include "night/SpawnScreamSequence.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "night/TriggerSpawnEntity.h"

namespace hush::testing {

// The player as the night sees it: walking or not, the pause, the body.
class FakeWalker final : public engine::Component, public IPauseProvider, public IMovement, public IPlayerBody {
public:
    using Interfaces = engine::Implements<IPauseProvider, IMovement, IPlayerBody>;
    void PauseGame() override { Paused = true; }
    void UnPauseGame() override { Paused = false; }
    [[nodiscard]] bool IsPause() const override { return Paused; }
    [[nodiscard]] bool IsMovement() const override { return Walking; }
    // Bonus speed has no effect here: the fake reports whether it walks but moves nothing itself.
    void ActivateBonusSpeed() override {}
    void DisableBonusSpeed() override {}
    [[nodiscard]] engine::SceneObject& Body() override { return Object(); }
    bool Walking = false;
    bool Paused = false;
};

// Writes an authored field as content would (values that name nothing: numbers, flags).
inline void SetField(engine::Component& component, const std::string& field, const nlohmann::json& value) {
    // Each lookup comes back empty, so a value that names an object, template or asset cannot be
    // resolved through SetField.
    struct NoReferences final : engine::FieldContext {
        [[nodiscard]] engine::SceneObject* FindObject(std::string_view) const override { return nullptr; }
        [[nodiscard]] engine::TemplateRef FindTemplate(std::string_view) const override { return {}; }
        [[nodiscard]] std::shared_ptr<engine::DataAsset> FindAsset(std::string_view) const override { return {}; }
        [[nodiscard]] std::string IdOf(const engine::SceneObject&) const override { return {}; }
    };
    const engine::FieldInfo* info = component.Type()->FindField(field);
    // A failed ASSERT leaves this function only: the write is skipped, the test is marked failed
    // and the caller carries on.
    ASSERT_NE(info, nullptr) << field;
    info->Write(component, value, NoReferences());
}

// Binds what the night's components ask for, as the game installer does.
class NightInstaller final : public engine::Component, public engine::IInstaller {
public:
    void InstallBindings(engine::Container& container) override {
        // These pointers are dereferenced unchecked, so all of them must be set before bindings
        // are installed. Load does so while building the scene, which comes before injection.
        container.BindInterfacesTo<FakeWalker>().FromInstance(*Walker);
        container.Bind<TimeDay>().FromInstance(*Day);
        container.Bind<FactoryGameEntity>().FromInstance(*Factory);
        // The container makes this one itself, so the installer has no field for it.
        container.Bind<FactoryWindow>().FromNew();
        container.Bind<SpawnPositions>().FromInstance(*Positions);
        container.Bind<SpawnScreamSequence>().FromInstance(*Sequence);
        container.Bind<SpawnerEntity>().FromInstance(*Spawner);
    }
    FakeWalker* Walker = nullptr;
    TimeDay* Day = nullptr;
    // The one member the installer shares ownership of, since the factory is not a component. The
    // others point at components made in the scene.
    std::shared_ptr<FactoryGameEntity> Factory;
    SpawnPositions* Positions = nullptr;
    SpawnScreamSequence* Sequence = nullptr;
    SpawnerEntity* Spawner = nullptr;
};

// A 40 x 40 floor with the night's components over a fake player, the game's templates from content/, and scares
// made in code. `Configure` runs inside the scene's build, before injection; every Steps(1) is one 0.02 s step.
class NightWorld {
public:
    // Options is static because it runs while the engine member is still being constructed.
    NightWorld() : engine(Options()) {
        engine.Log().AddSink(log);
        // Components and pictures are registered before any template is loaded, because Scare may
        // be called as soon as the world exists and templates refer to both.
        RegisterNightComponents(engine.Components());
        // The game's templates name the scream windows' pictures, which the game makes in code.
        RegisterNightPictures(engine.Pictures());
    }
    ~NightWorld() { engine.Log().RemoveSink(log); }
    // The engine refers to this object's log and the scene's build callback captures this, so a
    // copy would still be tied to the original.
    NightWorld(const NightWorld&) = delete;
    NightWorld& operator=(const NightWorld&) = delete;

    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.ContentRoot = HUSH_CONTENT_DIR;
        return options;
    }

    // A scare of the game's own templates ("" for none).
    std::shared_ptr<ModelScream> Scare(const std::string& creature, const std::string& window, bool sequenceWindow) {
        auto model = std::make_shared<ModelScream>();
        // An empty creature name gives a window-only scare; its template is left unset and the
        // flag tells users of the model not to look for one.
        model->IsScreamWithEntity = !creature.empty();
        if (!creature.empty()) model->GameEntityTemplate = engine.Content().LoadTemplate(creature);
        // This flag is separate from the window template below. With it false and a window named,
        // a creature released by a trigger still shows the window when it ends.
        model->IsScreamWithWindow = sequenceWindow;
        if (!window.empty()) model->GameEntityWindowScream = engine.Content().LoadTemplate(window);
        return model;
    }

    // A spawn point at `at` whose creature runs to `target`.
    Position& Spawn(engine::Scene& scene, const std::string& name, glm::vec3 at, glm::vec3 target) {
        engine::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        // The target hangs under its spawn point but is given in scene coordinates: from (-10, 0,
        // 5) to (10, 0, 5) is a 20 m run. It is linked by handle, so several objects named Target
        // do not clash.
        engine::SceneObject& goal = scene.CreateObject("Target", &object);
        goal.GetTransform().SetPosition(target);
        Position& position = object.AddComponent<Position>();
        position.Direction = goal.GetHandle();
        return position;
    }

    // A trigger zone of `size` at `center` releasing `model` from `spawn`.
    TriggerSpawnEntity& Zone(engine::Scene& scene, const std::string& name, glm::vec3 center, glm::vec3 size,
                             std::shared_ptr<ModelScream> model, Position& spawn) {
        engine::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(center);
        auto& volume = object.AddComponent<engine::BoxCollider>();
        volume.SetSize(size);
        // A trigger volume reports contact without blocking, so the zone does not stand in
        // anything's way.
        volume.SetTrigger(true);
        auto& zone = object.AddComponent<TriggerSpawnEntity>();
        zone._collider = volume.HandleAs<engine::Collider>();
        // Canvas is set during Load, shortly before Configure is called, so calling this helper
        // any earlier would dereference null.
        zone._parentCanvas = Canvas->GetHandle();
        zone._modelScream = {std::move(model), spawn.HandleAs<Position>()};
        return zone;
    }

    void Load() {
        engine.Scenes().Register("Night", [this](engine::Scene& scene) {
            engine::SceneObject& floor = scene.CreateObject("Floor");
            // Centred at -0.5 and 1 m thick, the floor has its top at y = 0, and it reaches 20 m
            // from the origin on each side. Tests place spawns at y = 0 and rely on these edges.
            floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
            floor.AddComponent<engine::BoxCollider>().SetSize({40.f, 1.f, 40.f});
            engine::SceneObject& player = scene.CreateObject("Player");
            player.GetTransform().SetPosition({0.f, 0.9f, -15.f});
            // Without gravity the body keeps the height it is given, so tests can count on the
            // player being at (0, 0.9, -15).
            player.AddComponent<engine::RigidBody>().SetUseGravity(false);
            player.AddComponent<engine::CapsuleCollider>();
            Walker = &player.AddComponent<FakeWalker>();
            Canvas = &scene.CreateObject("Canvas");
            Canvas->AddComponent<engine::RectTransform>();
            auto& installer = scene.CreateObject("Installer").AddComponent<NightInstaller>();
            installer.Walker = Walker;
            installer.Factory = std::make_shared<FactoryGameEntity>();
            // The chained assignment fills the installer's pointer for the bindings and the
            // world's own for the tests, so both mean the same component.
            installer.Day = Day = &scene.CreateObject("TimeDay").AddComponent<TimeDay>();
            installer.Positions = &scene.CreateObject("SpawnPositions").AddComponent<SpawnPositions>();
            installer.Sequence = Sequence = &scene.CreateObject("SpawnScreamSequence").AddComponent<SpawnScreamSequence>();
            // The sequence puts its windows under the same canvas as the zones do, so Windows
            // counts both together.
            Sequence->_parentToWindow = engine::MakeHandle(Canvas->GetComponent<engine::RectTransform>());
            installer.Spawner = Spawner = &scene.CreateObject("SpawnerEntity").AddComponent<SpawnerEntity>();
            // Called last so that it can use Walker, Canvas, Sequence and the rest. Leaving it
            // empty gives the plain scene.
            if (Configure) Configure(scene);
        });
        engine.Scenes().LoadSceneNow("Night");
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(0.02f);
    }
    // Walks (or stands) for `seconds` of 0.02 s steps.
    void Walk(float seconds, bool walking = true) {
        Walker->Walking = walking;
        // Adding 0.5 before the cast rounds to the nearest step, so a quotient just under a whole
        // number does not lose one: 1.5 s gives 75.5, cut to 75. Walking keeps its value
        // afterwards.
        Steps(static_cast<int>(seconds / 0.02f + 0.5f));
    }
    [[nodiscard]] int Count(const std::string& text) const {
        int count = 0;
        // The whole line must match, not a part of it, so a message with values in it has to be
        // given exactly as it is formatted.
        for (const auto& line : log.Lines) count += line.Text == text ? 1 : 0;
        return count;
    }
    [[nodiscard]] int Windows() const { return static_cast<int>(Canvas->Children().size()); }
    [[nodiscard]] engine::SceneObject* Find(const std::string& name) const { return engine.ActiveScene()->Find(name); }

    // Declared before the engine so that it is destroyed after it; the engine never outlives the
    // sink it writes to.
    engine::MemoryLogSink log;
    engine::Engine engine;
    std::function<void(engine::Scene&)> Configure;
    FakeWalker* Walker = nullptr;
    engine::SceneObject* Canvas = nullptr;
    TimeDay* Day = nullptr;
    SpawnScreamSequence* Sequence = nullptr;
    SpawnerEntity* Spawner = nullptr;
};

// GoogleTest makes a new fixture for each test, so each gets its own engine, log and scene. The
// leading colons are needed because hush::testing would otherwise be found first.
class NightScene : public ::testing::Test, public NightWorld {};

}  // namespace hush::testing
