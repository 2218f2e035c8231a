#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Injector.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

// Named (not anonymous) so the type names in error messages are predictable.
namespace hush::containertest {

using engine::Component;
using engine::Constructor;
using engine::Container;
using engine::ContainerError;
using engine::Implements;

// What the test types did, in order.
struct Journal {
    std::vector<std::string> Lines;
};

class IFirst {
public:
    virtual ~IFirst() = default;
    virtual int First() = 0;
};

class ISecond {
public:
    virtual ~ISecond() = default;
    virtual int Second() = 0;
};

class IMissing {
public:
    virtual ~IMissing() = default;
};

// ISecond sits at an offset inside Service, so a wrong pointer conversion shows.
class Service : public IFirst, public ISecond {
public:
    using Interfaces = Implements<IFirst, ISecond>;
    int First() override { return 1; }
    int Second() override { return 2; }
};

struct Alpha {
    explicit Alpha(Journal& journal) : Log(journal) { Log.Lines.push_back("Alpha"); }
    ~Alpha() { Log.Lines.push_back("~Alpha"); }
    Journal& Log;
};

struct Beta {
    explicit Beta(Journal& journal) : Log(journal) { Log.Lines.push_back("Beta"); }
    ~Beta() { Log.Lines.push_back("~Beta"); }
    Journal& Log;
};

struct Zero {};

struct One {
    explicit One(Alpha& alpha) : A(alpha) {}
    Alpha& A;
};

struct Two {
    Two(Alpha& alpha, const Beta& beta) : A(alpha), B(beta) {}
    Alpha& A;
    const Beta& B;
};

struct Three {
    Three(IFirst& first, const Beta& beta, IMissing* missing) : F(first), B(beta), M(missing) {}
    IFirst& F;
    const Beta& B;
    IMissing* M;
};

// Holds a Beta and an Alpha, asked for in that order.
struct Pair {
    Pair(Beta& beta, Alpha& alpha, Journal& journal) : B(beta), A(alpha), Log(journal) { Log.Lines.push_back("Pair"); }
    ~Pair() { Log.Lines.push_back("~Pair"); }
    Beta& B;
    Alpha& A;
    Journal& Log;
};

struct Shortest {
    Shortest() : Parameters(0) {}
    explicit Shortest(Alpha&) : Parameters(1) {}
    int Parameters;
};

// Two one-parameter constructors: only the declared one can be chosen.
struct Declared {
    using Inject = Constructor<const Beta&>;
    explicit Declared(Alpha&) : FromBeta(false) {}
    explicit Declared(const Beta&) : FromBeta(true) {}
    bool FromBeta;
};

struct NeedsMissing {
    explicit NeedsMissing(IMissing&) {}
};

struct CycleC;
struct CycleA {
    explicit CycleA(CycleC&) {}
};
struct CycleB {
    explicit CycleB(CycleA&) {}
};
struct CycleC {
    explicit CycleC(CycleB&) {}
};

struct Yoke {
    explicit Yoke(Journal& journal) { journal.Lines.push_back("Yoke"); }
};
struct Xray {
    explicit Xray(Journal& journal) { journal.Lines.push_back("Xray"); }
};
struct Lazy {
    explicit Lazy(Journal& journal) { journal.Lines.push_back("Lazy"); }
};

struct Shared {
    int Tag = 0;
};

struct UsesShared {
    explicit UsesShared(Shared& shared) : S(shared) {}
    Shared& S;
};

TEST(Container, BindResolvesOneInstanceMadeByTheContainer) {
    Container container;
    container.Bind<Zero>().AsSingle();

    Zero& first = container.Resolve<Zero>();
    EXPECT_EQ(&first, &container.Resolve<Zero>());
}

TEST(Container, InterfacesBindingReachesEveryInterfaceButNotTheType) {
    Container container;
    container.BindInterfacesTo<Service>();

    IFirst& first = container.Resolve<IFirst>();
    ISecond& second = container.Resolve<ISecond>();
    EXPECT_EQ(first.First(), 1);
    EXPECT_EQ(second.Second(), 2);
    EXPECT_EQ(dynamic_cast<Service*>(&first), dynamic_cast<Service*>(&second));
    EXPECT_EQ(container.TryResolve<Service>(), nullptr);
}

TEST(Container, InterfacesAndSelfBindingShareOneInstance) {
    Container container;
    container.BindInterfacesAndSelfTo<Service>();

    Service& service = container.Resolve<Service>();
    EXPECT_EQ(&container.Resolve<IFirst>(), static_cast<IFirst*>(&service));
    EXPECT_EQ(&container.Resolve<ISecond>(), static_cast<ISecond*>(&service));
}

TEST(Container, FromInstanceHandsOutTheGivenObjectThroughEachContract) {
    Service service;
    Container container;
    container.BindInterfacesTo<Service>().FromInstance(service);
    container.Bind<Service>().FromInstance(service);

    EXPECT_EQ(&container.Resolve<Service>(), &service);
    EXPECT_EQ(&container.Resolve<ISecond>(), static_cast<ISecond*>(&service));
}

TEST(Container, ConstructorsReceiveTheBoundInstances) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Alpha>();
    container.Bind<Beta>();
    container.BindInterfacesTo<Service>();
    container.Bind<Zero>();
    container.Bind<One>();
    container.Bind<Two>();
    container.Bind<Three>();

    Alpha& alpha = container.Resolve<Alpha>();
    Beta& beta = container.Resolve<Beta>();
    EXPECT_EQ(&alpha.Log, &journal);
    EXPECT_EQ(&container.Resolve<One>().A, &alpha);
    EXPECT_EQ(&container.Resolve<Two>().A, &alpha);
    EXPECT_EQ(&container.Resolve<Two>().B, &beta);
    const Three& three = container.Resolve<Three>();
    EXPECT_EQ(&three.F, &container.Resolve<IFirst>());
    EXPECT_EQ(&three.B, &beta);
    EXPECT_EQ(three.M, nullptr) << "a pointer parameter to an unbound type receives null";
}

TEST(Container, ConstructorArgumentsAreMadeLeftToRight) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Alpha>();
    container.Bind<Beta>();
    container.Bind<Pair>();

    container.Resolve<Pair>();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Beta", "Alpha", "Pair"}));
}

TEST(Container, PicksTheShortestConstructorUnlessOneIsDeclared) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Alpha>();
    container.Bind<Beta>();
    container.Bind<Shortest>();
    container.Bind<Declared>().FromNew();

    EXPECT_EQ(container.Resolve<Shortest>().Parameters, 0);
    EXPECT_TRUE(container.Resolve<Declared>().FromBeta);
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Beta"})) << "nothing asked for an Alpha";
}

TEST(Container, StartMakesNonLazyBindingsInBindingOrderAndLeavesTheRestForTheirFirstResolve) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    container.Bind<Yoke>().AsSingle().NonLazy();
    container.Bind<Lazy>().AsSingle();
    container.Bind<Xray>().AsSingle().NonLazy();
    EXPECT_TRUE(journal.Lines.empty()) << "nothing is made while binding";

    container.Start();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Yoke", "Xray"}));

    container.Resolve<Lazy>();
    container.Resolve<Lazy>();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Yoke", "Xray", "Lazy"}));
}

TEST(Container, ChildFallsBackToItsParentAndShadowsWhatItBindsItself) {
    Shared parentShared{1};
    Shared childShared{2};
    Container parent;
    parent.Bind<Shared>().FromInstance(parentShared);
    parent.Bind<UsesShared>();
    Container child(&parent);
    child.Bind<Shared>().FromInstance(childShared);

    EXPECT_EQ(child.Resolve<Shared>().Tag, 2);
    EXPECT_EQ(parent.Resolve<Shared>().Tag, 1);
    EXPECT_EQ(child.Resolve<UsesShared>().S.Tag, 1) << "a parent's object is made from the parent's bindings";
    EXPECT_EQ(&child.Resolve<UsesShared>(), &parent.Resolve<UsesShared>());
}

TEST(Container, MissingBindingNamesTheTypeAndWhoAsked) {
    struct Case {
        const char* Name;
        std::function<void(Container&)> Ask;
        std::string Message;
    };
    const Case cases[] = {
        {"direct", [](Container& c) { c.Resolve<IMissing>("Player.Initialize on object 'Player'"); },
         "no binding for hush::containertest::IMissing, asked by Player.Initialize on object 'Player'"},
        {"constructor", [](Container& c) { c.Resolve<NeedsMissing>(); },
         "no binding for hush::containertest::IMissing, asked by constructor of hush::containertest::NeedsMissing"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Container parent;
        Container container(&parent);
        container.Bind<NeedsMissing>();
        try {
            test.Ask(container);
            ADD_FAILURE() << "no error";
        } catch (const ContainerError& error) {
            EXPECT_EQ(std::string(error.what()), test.Message);
        }
    }
}

TEST(Container, BindingAContractTwiceInOneContainerThrowsAndBindsNothing) {
    Service service;
    Container container;
    container.Bind<ISecond>().FromInstance(service);

    try {
        container.BindInterfacesTo<Service>();
        ADD_FAILURE() << "no error";
    } catch (const ContainerError& error) {
        EXPECT_NE(std::string(error.what()).find("hush::containertest::ISecond"), std::string::npos) << error.what();
    }
    EXPECT_EQ(container.TryResolve<IFirst>(), nullptr) << "the refused binding left its first interface bound";
    EXPECT_THROW(container.Bind<ISecond>(), ContainerError);
}

TEST(Container, ConstructorCycleThrowsWithTheChainAndLeavesTheContainerUsable) {
    Container container;
    container.Bind<CycleA>();
    container.Bind<CycleB>();
    container.Bind<CycleC>();
    container.Bind<Zero>();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            container.Resolve<CycleB>();
            ADD_FAILURE() << "no error";
        } catch (const ContainerError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "dependency cycle: hush::containertest::CycleB -> hush::containertest::CycleA -> "
                      "hush::containertest::CycleC -> hush::containertest::CycleB");
        }
    }
    EXPECT_NO_THROW(container.Resolve<Zero>());
}

TEST(Container, DestroysWhatItMadeNewestFirst) {
    Journal journal;
    {
        Container container;
        container.Bind<Journal>().FromInstance(journal);
        container.Bind<Pair>();
        container.Bind<Alpha>();
        container.Bind<Beta>();
        container.Resolve<Pair>();
        journal.Lines.clear();
    }
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"~Pair", "~Alpha", "~Beta"}));
}

// Components for injection.

struct Receiver : Component {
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
    void Initialize(Alpha* alpha, IMissing* missing) {
        A = alpha;
        M = missing;
    }
    Alpha* A = nullptr;
    IMissing* M = nullptr;
};

struct InheritsInitialize : Receiver {};

struct Plain : Component {};

TEST(Injector, CallsInitializeWithResolvedArguments) {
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
    void Initialize(Alpha&) { ++Calls; }
    int Calls = 0;
};

struct Dependent : Component {
    void Initialize(Source& source) {
        ++Calls;
        SourceInjected = source.Calls == 1;
    }
    int Calls = 0;
    bool SourceInjected = false;
};

struct UsesSource {
    explicit UsesSource(Source& source) : SourceInjected(source.Calls == 1) {}
    bool SourceInjected;
};

struct LoopLeft;
struct LoopRight : Component {
    void Initialize(LoopLeft&) { ++Calls; }
    int Calls = 0;
};
struct LoopLeft : Component {
    void Initialize(LoopRight&) { ++Calls; }
    int Calls = 0;
};

struct NeedsMissingComponent : Component {
    void Initialize(IMissing&) {}
};

class IGameHandler {
public:
    virtual ~IGameHandler() = default;
};

struct Hub : Component, IGameHandler {
    using Interfaces = Implements<IGameHandler>;
};

class ContainerScene : public testing::Test {
protected:
    ContainerScene() { SceneContainer().Bind<Journal>().FromInstance(_journal); }

    [[nodiscard]] Container& SceneContainer() { return _scene.GetContainer(); }

    template <class T>
    T& Add(const std::string& objectName) {
        return _scene.CreateObject(objectName).AddComponent<T>();
    }

    Journal _journal;
    engine::Engine _engine;
    engine::Scene _scene{_engine, "Game", &_engine.AppContainer()};
};

TEST_F(ContainerScene, InjectsADependencyBeforeItsDependentWhateverTheSceneOrder) {
    SceneContainer().Bind<Alpha>();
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
    SceneContainer().Bind<UsesSource>().NonLazy();

    SceneContainer().Start();
    EXPECT_TRUE(SceneContainer().Resolve<UsesSource>().SourceInjected);

    SceneContainer().InjectScene();
    EXPECT_EQ(source.Calls, 1);
}

// A hub component whose Initialize needs a container-made helper that keeps the hub.
struct KeepsHub {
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
    EXPECT_EQ(hub.Helper, asker.Helper);
}

TEST_F(ContainerScene, ComponentsThatNeedEachOtherAreEachInjectedOnce) {
    LoopLeft& left = Add<LoopLeft>("Left");
    LoopRight& right = Add<LoopRight>("Right");
    SceneContainer().Bind<LoopLeft>().FromInstance(left);
    SceneContainer().Bind<LoopRight>().FromInstance(right);

    SceneContainer().InjectScene();

    EXPECT_EQ(left.Calls, 1);
    EXPECT_EQ(right.Calls, 1);
}

TEST_F(ContainerScene, MissingDependencyOfInitializeNamesTheComponentAndItsObject) {
    Add<NeedsMissingComponent>("Player");
    try {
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
    engine::SceneObject& root = _scene.CreateDormantObject("Spawned");
    Source& onRoot = root.AddComponent<Source>();
    Source& onChild = _scene.CreateObject("Child", &root).AddComponent<Source>();

    SceneContainer().InjectTree(root);
    SceneContainer().InjectTree(root);

    EXPECT_EQ(onRoot.Calls, 1);
    EXPECT_EQ(onChild.Calls, 1);
}

TEST_F(ContainerScene, ComponentInHierarchyIsFoundOnAnInactiveObject) {
    engine::SceneObject& hidden = _scene.CreateObject("Hidden");
    hidden.SetActive(false);
    Hub& hub = hidden.AddComponent<Hub>();
    SceneContainer().BindInterfacesTo<Hub>().FromComponentInHierarchy();

    EXPECT_EQ(&SceneContainer().Resolve<IGameHandler>(), static_cast<IGameHandler*>(&hub));
}

TEST_F(ContainerScene, ComponentInHierarchyFallsBackToTheParentScenesAndSaysWhereItLooked) {
    engine::Scene child(_engine, "Overlay", &SceneContainer());
    child.GetContainer().Bind<Hub>().FromComponentInHierarchy();
    child.GetContainer().Bind<Dependent>().FromComponentInHierarchy();
    Hub& hub = Add<Hub>("Hub");

    EXPECT_EQ(&child.GetContainer().Resolve<Hub>(), &hub);
    try {
        child.GetContainer().Resolve<Dependent>("a test");
        ADD_FAILURE() << "no error";
    } catch (const ContainerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "no hush::containertest::Dependent component found in scene 'Overlay', 'Game' (inactive objects "
                  "included), asked by a test");
    }
}

}  // namespace hush::containertest

namespace hush::containertest {

// Started by whoever makes it (a spawned creature): its Initialize takes what no container binds.
class StartedByCode final : public engine::Component {
public:
    static constexpr bool InitializedByCode = true;
    void Initialize(std::string name, int speed) {
        Name = std::move(name);
        Speed = speed;
    }
    std::string Name;
    int Speed = 0;
};

TEST(Container, AComponentInitializedByCodeIsLeftAloneByTheInjection) {
    EXPECT_EQ(engine::InjectorOf<StartedByCode>(), nullptr);
    engine::Engine engine;
    engine.Scenes().Register("Spawned", [](engine::Scene& scene) { scene.CreateObject("Creature").AddComponent<StartedByCode>(); });
    engine::Scene& scene = engine.Scenes().LoadSceneNow("Spawned");
    StartedByCode& creature = *scene.FindComponent<StartedByCode>();
    EXPECT_EQ(creature.Speed, 0) << "composed without a call";
    creature.Initialize("runner", 5);
    EXPECT_EQ(creature.Speed, 5);
}

}  // namespace hush::containertest
