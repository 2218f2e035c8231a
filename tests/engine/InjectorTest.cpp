/*
 * Checks how a container supplies the arguments of a component's Initialize, first through the
 * function InjectorOf returns and then for whole scenes through InjectScene, Start and InjectTree.
 * The small components count their calls and keep what they received, so a test can tell a
 * skipped, repeated or early injection and compare addresses with what the container resolves.
 * Scene tests share a fixture whose scene has its own container below the engine's application
 * container. They add components and bindings first and inject afterwards, except where a later
 * addition is the point of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Injector.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "tests/engine/ContainerTestTypes.h"

// How components receive their collaborators: Initialize called with what the container resolves, a scene's
// components each injected once and in the order their dependencies need.
namespace hush::containertest {

using engine::Component;
using engine::Container;
using engine::ContainerError;
using engine::Implements;

// Components for injection.

struct Receiver : Component {
    // Covers three kinds of reference parameter: a concrete type, a const one and an interface.
    // The addresses are stored so the test can prove that the container's own instances arrived,
    // not copies.
    void Initialize(Alpha& alpha, const Beta& beta, IFirst& first) {
        ++Calls;
        A = &alpha;
        B = &beta;
        F = &first;
    }
    int Calls = 0;
    Alpha* A = nullptr;
    const Beta* B = nullptr;
    IFirst* F = nullptr;
};

struct OptionalReceiver : Component {
    // A pointer parameter marks an optional dependency: an unbound type arrives as null, where a
    // reference would raise an error.
    void Initialize(Alpha* alpha, IMissing* missing) {
        A = alpha;
        M = missing;
    }
    Alpha* A = nullptr;
    IMissing* M = nullptr;
};

// Adds nothing of its own, so an injector for it exists only if the lookup of Initialize also sees
// inherited members.
struct InheritsInitialize : Receiver {};

struct Plain : Component {};

TEST(Injector, CallsInitializeWithResolvedArguments) {
    // Declared before the container so that it is destroyed after it; the container is bound to
    // this local object.
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Alpha>();
    container.Bind<Beta>();
    container.BindInterfacesTo<Service>();

    InheritsInitialize receiver;
    const engine::InjectFn inject = engine::InjectorOf<InheritsInitialize>();
    ASSERT_NE(inject, nullptr) << "an Initialize declared by a base is found";
    inject(receiver, container);

    EXPECT_EQ(receiver.Calls, 1);
    // Resolving again after the injection must give the same object, so this also shows that a
    // plain Bind keeps one instance.
    EXPECT_EQ(receiver.A, &container.Resolve<Alpha>());
    EXPECT_EQ(receiver.B, &container.Resolve<Beta>());
    EXPECT_EQ(receiver.F, &container.Resolve<IFirst>());
    EXPECT_EQ(engine::InjectorOf<Plain>(), nullptr);
}

TEST(Injector, PointerParameterReceivesNullWhenUnbound) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Alpha>();

    OptionalReceiver receiver;
    engine::InjectorOf<OptionalReceiver>()(receiver, container);

    EXPECT_EQ(receiver.A, &container.Resolve<Alpha>());
    EXPECT_EQ(receiver.M, nullptr);
}

// Scene components that record how their injection went.

struct Source : Component {
    // The unnamed Alpha gives this component a dependency of its own, so a test that injects it
    // must bind Alpha first.
    void Initialize(Alpha&) { ++Calls; }
    int Calls = 0;
};

struct Dependent : Component {
    void Initialize(Source& source) {
        ++Calls;
        // Taken at the moment of the call: a count of 0 would mean the source was not injected
        // yet, and 2 that it was injected twice.
        SourceInjected = source.Calls == 1;
    }
    int Calls = 0;
    bool SourceInjected = false;
};

// Not a component: the container makes it, and its constructor takes the same snapshot that
// Dependent takes in Initialize.
struct UsesSource {
    explicit UsesSource(Source& source) : SourceInjected(source.Calls == 1) {}
    bool SourceInjected;
};

// Each of the two names the other in a parameter, so one has to be declared ahead; a reference
// needs no complete type.
struct LoopLeft;
struct LoopRight : Component {
    void Initialize(LoopLeft&) { ++Calls; }
    int Calls = 0;
};
struct LoopLeft : Component {
    void Initialize(LoopRight&) { ++Calls; }
    int Calls = 0;
};

// The tests leave IMissing unbound, and a reference cannot be null, so injecting this component
// has to fail.
struct NeedsMissingComponent : Component {
    void Initialize(IMissing&) {}
};

class IGameHandler {
public:
    virtual ~IGameHandler() = default;
};

// The Interfaces alias is what lets BindInterfacesTo know the interfaces, since C++ cannot list a
// class's bases by itself.
struct Hub : Component, IGameHandler {
    using Interfaces = Implements<IGameHandler>;
};

class ContainerScene : public testing::Test {
protected:
    ContainerScene() { SceneContainer().Bind<Journal>().FromInstance(_journal); }

    [[nodiscard]] Container& SceneContainer() { return _scene.GetContainer(); }

    template <class T>
    T& Add(const std::string& objectName) {
        // Every call creates a new object for its component. The object's name matters where an
        // error message is expected to quote it.
        return _scene.CreateObject(objectName).AddComponent<T>();
    }

    // Members are destroyed in reverse order, so the scene goes first, then the engine whose
    // container is its parent, and the journal last.
    Journal _journal;
    engine::Engine _engine;
    engine::Scene _scene{_engine, "Game", &_engine.AppContainer()};
};

TEST_F(ContainerScene, InjectsADependencyBeforeItsDependentWhateverTheSceneOrder) {
    SceneContainer().Bind<Alpha>();
    // Added before its source on purpose: injecting in creation order would leave SourceInjected
    // false.
    Dependent& dependent = Add<Dependent>("Dependent");
    Source& source = Add<Source>("Source");
    SceneContainer().Bind<Source>().FromInstance(source);

    SceneContainer().InjectScene();

    EXPECT_TRUE(dependent.SourceInjected);
    EXPECT_EQ(dependent.Calls, 1);
    EXPECT_EQ(source.Calls, 1);
}

TEST_F(ContainerScene, StartInjectsASceneComponentBeforeAnObjectMadeFromIt) {
    SceneContainer().Bind<Alpha>();
    Source& source = Add<Source>("Source");
    SceneContainer().Bind<Source>().FromInstance(source);
    // NonLazy has the object made during Start, before a scene injection was asked for, so the
    // source must be injected on demand.
    SceneContainer().Bind<UsesSource>().NonLazy();

    SceneContainer().Start();
    EXPECT_TRUE(SceneContainer().Resolve<UsesSource>().SourceInjected);

    // The source already had its turn during Start, so this pass must skip it and leave the count
    // at 1.
    SceneContainer().InjectScene();
    EXPECT_EQ(source.Calls, 1);
}

// A hub component whose Initialize needs a container-made helper that keeps the hub.
struct KeepsHub {
    // Only keeps the reference and does not use the hub, which at this point may not have had its
    // Initialize called.
    explicit KeepsHub(IGameHandler& hub) : Hub(hub) {}
    IGameHandler& Hub;
};
struct HubWithHelper : Component, IGameHandler {
    using Interfaces = Implements<IGameHandler>;
    void Initialize(KeepsHub& helper) {
        ++Calls;
        Helper = &helper;
    }
    int Calls = 0;
    KeepsHub* Helper = nullptr;
};
struct AsksForHelper : Component {
    void Initialize(KeepsHub& helper) { Helper = &helper; }
    KeepsHub* Helper = nullptr;
};

TEST_F(ContainerScene, AHelperMadeForOneComponentMayKeepAHubThatNeedsTheHelper) {
    // The first component's injection makes the helper, whose constructor asks for the hub, whose own injection
    // needs the helper: the constructor gets the hub as it is, and the hub is injected in its turn.
    AsksForHelper& asker = Add<AsksForHelper>("Asker");
    HubWithHelper& hub = Add<HubWithHelper>("Hub");
    SceneContainer().BindInterfacesTo<HubWithHelper>().FromInstance(hub);
    SceneContainer().Bind<KeepsHub>();

    SceneContainer().InjectScene();

    ASSERT_NE(asker.Helper, nullptr);
    EXPECT_EQ(&asker.Helper->Hub, static_cast<IGameHandler*>(&hub));
    EXPECT_EQ(hub.Calls, 1);
    // Both components must hold the same helper: the nested request for the hub must not lead to a
    // second one being made.
    EXPECT_EQ(hub.Helper, asker.Helper);
}

TEST_F(ContainerScene, ComponentsThatNeedEachOtherAreEachInjectedOnce) {
    LoopLeft& left = Add<LoopLeft>("Left");
    LoopRight& right = Add<LoopRight>("Right");
    SceneContainer().Bind<LoopLeft>().FromInstance(left);
    SceneContainer().Bind<LoopRight>().FromInstance(right);

    // Neither can wait for the other to be finished, so one receives a component not yet injected.
    // The test therefore checks the counts and not the order; endless recursion or a second call
    // would break it.
    SceneContainer().InjectScene();

    EXPECT_EQ(left.Calls, 1);
    EXPECT_EQ(right.Calls, 1);
}

TEST_F(ContainerScene, MissingDependencyOfInitializeNamesTheComponentAndItsObject) {
    Add<NeedsMissingComponent>("Player");
    try {
        // A try block is used because the wording is checked too, not just the exception type. The
        // failure after this call is reached only if nothing was thrown.
        SceneContainer().InjectScene();
        ADD_FAILURE() << "no error";
    } catch (const ContainerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "no binding for hush::containertest::IMissing, asked by "
                  "NeedsMissingComponent.Initialize on object 'Player'");
    }
}

TEST_F(ContainerScene, InjectTreeInjectsARuntimeObjectAndItsChildrenOnce) {
    SceneContainer().Bind<Alpha>();
    SceneContainer().InjectScene();
    // Made after InjectScene has run, so the scene's own pass cannot have reached this object or
    // its child.
    engine::SceneObject& root = _scene.CreateDormantObject("Spawned");
    Source& onRoot = root.AddComponent<Source>();
    Source& onChild = _scene.CreateObject("Child", &root).AddComponent<Source>();

    SceneContainer().InjectTree(root);
    // The repeat must find both components already injected and call neither again.
    SceneContainer().InjectTree(root);

    EXPECT_EQ(onRoot.Calls, 1);
    EXPECT_EQ(onChild.Calls, 1);
}

TEST_F(ContainerScene, ComponentInHierarchyIsFoundOnAnInactiveObject) {
    engine::SceneObject& hidden = _scene.CreateObject("Hidden");
    hidden.SetActive(false);
    Hub& hub = hidden.AddComponent<Hub>();
    SceneContainer().BindInterfacesTo<Hub>().FromComponentInHierarchy();

    // The cast selects the interface part of the hub, whose address can differ from that of the
    // component itself.
    EXPECT_EQ(&SceneContainer().Resolve<IGameHandler>(), static_cast<IGameHandler*>(&hub));
}

TEST_F(ContainerScene, ComponentInHierarchyFallsBackToTheParentScenesAndSaysWhereItLooked) {
    // Its container has the fixture's scene container as parent, which is the path the search
    // follows from 'Overlay' to 'Game'.
    engine::Scene child(_engine, "Overlay", &SceneContainer());
    child.GetContainer().Bind<Hub>().FromComponentInHierarchy();
    child.GetContainer().Bind<Dependent>().FromComponentInHierarchy();
    // Added after the binding was declared, so the search has to happen when the type is resolved,
    // not when it is bound.
    Hub& hub = Add<Hub>("Hub");

    EXPECT_EQ(&child.GetContainer().Resolve<Hub>(), &hub);
    try {
        // The argument names who is asking and ends up at the end of the message. No Dependent
        // exists in either scene, so both are listed, nearest first.
        child.GetContainer().Resolve<Dependent>("a test");
        ADD_FAILURE() << "no error";
    } catch (const ContainerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "no hush::containertest::Dependent component found in scene 'Overlay', 'Game' (inactive objects "
                  "included), asked by a test");
    }
}

// Started by whoever makes it (a spawned creature): its Initialize takes what no container binds.
class StartedByCode final : public engine::Component {
public:
    // Switches injection off for this class. Initialize has a signature the injector would
    // otherwise pick up, and then it would look for bindings for a string and an int.
    static constexpr bool InitializedByCode = true;
    void Initialize(std::string name, int speed) {
        Name = std::move(name);
        Speed = speed;
    }
    std::string Name;
    int Speed = 0;
};

TEST(Injector, AComponentInitializedByCodeIsLeftAloneByTheInjection) {
    EXPECT_EQ(engine::InjectorOf<StartedByCode>(), nullptr);
    engine::Engine engine;
    engine.Scenes().Register(
        "Spawned", [](engine::Scene& scene) { scene.CreateObject("Creature").AddComponent<StartedByCode>(); });
    // Loading runs the registered function, which composes the scene. It has to succeed although
    // the component has an Initialize that no binding could satisfy.
    engine::Scene& scene = engine.Scenes().LoadSceneNow("Spawned");
    StartedByCode& creature = *scene.FindComponent<StartedByCode>();
    EXPECT_EQ(creature.Speed, 0) << "composed without a call";
    creature.Initialize("runner", 5);
    EXPECT_EQ(creature.Speed, 5);
}

}  // namespace hush::containertest
