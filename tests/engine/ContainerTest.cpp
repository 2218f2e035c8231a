/*
 * Checks how the container turns bindings into objects, by resolving small types and looking at
 * addresses, journal lines or error text. A shared Journal, handed in with FromInstance, records
 * constructions and destructions, so a test can compare their order with a list of strings.
 * Identity is proved by comparing addresses, since Resolve returns references to objects the
 * container keeps. Bindings come first and Resolve or Start after them, because binding makes
 * nothing. A given object is declared before its container so that it outlives it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "tests/engine/ContainerTestTypes.h"

// Bindings and what the container makes of them: instances, interfaces, constructors, parents, errors, lifetimes.
namespace hush::containertest {

using engine::Constructor;
using engine::Container;
using engine::ContainerError;
using engine::Implements;

// Zero to Three differ in how many constructor parameters the container has to supply.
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

// The references have to be bound, while the pointer is optional: with IMissing unbound it arrives
// as null and the object is still made.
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

// Parameters records which constructor ran: 0 for the default one, 1 for the one taking an Alpha.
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

// Asks by reference, so a missing binding is an error here, where the pointer in Three gets null.
struct NeedsMissing {
    explicit NeedsMissing(IMissing&) {}
};

// Declared ahead because CycleA names CycleC before its definition. CycleA needs CycleC, which
// needs CycleB, which needs CycleA, so none of them can be made first.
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

// Yoke, Xray and Lazy write their name when made and keep nothing, so the journal alone shows when
// and how often each was made.
struct Yoke {
    explicit Yoke(Journal& journal) { journal.Lines.push_back("Yoke"); }
};
struct Xray {
    explicit Xray(Journal& journal) { journal.Lines.push_back("Xray"); }
};
struct Lazy {
    explicit Lazy(Journal& journal) { journal.Lines.push_back("Lazy"); }
};

// Tag tells two instances apart by value: the test gives the parent's object 1 and the child's 2.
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
    // Both are cast back to Service, because the two interface parts of one object have different
    // addresses and types and cannot be compared directly.
    EXPECT_EQ(dynamic_cast<Service*>(&first), dynamic_cast<Service*>(&second));
    EXPECT_EQ(container.TryResolve<Service>(), nullptr);
}

TEST(Container, InterfacesAndSelfBindingShareOneInstance) {
    Container container;
    container.BindInterfacesAndSelfTo<Service>();

    Service& service = container.Resolve<Service>();
    // static_cast moves the pointer to the interface part of the object, which is the address a
    // caller must receive.
    EXPECT_EQ(&container.Resolve<IFirst>(), static_cast<IFirst*>(&service));
    EXPECT_EQ(&container.Resolve<ISecond>(), static_cast<ISecond*>(&service));
}

TEST(Container, FromInstanceHandsOutTheGivenObjectThroughEachContract) {
    Service service;
    Container container;
    // The two calls cover different contracts, first IFirst and ISecond, then Service itself, so
    // neither counts as a repeated binding.
    container.BindInterfacesTo<Service>().FromInstance(service);
    container.Bind<Service>().FromInstance(service);

    EXPECT_EQ(&container.Resolve<Service>(), &service);
    EXPECT_EQ(&container.Resolve<ISecond>(), static_cast<ISecond*>(&service));
}

TEST(Container, ConstructorsReceiveTheBoundInstances) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    // There is no AsSingle here, yet the address checks below need one shared Alpha and one Beta:
    // a plain Bind keeps a single instance too.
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
    // Alpha is bound before Beta, but Pair asks for Beta first. The expected order therefore
    // follows the parameters and not the bindings.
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
    // Both constructors of Declared take one parameter, so length cannot decide and the Inject
    // alias has to.
    container.Bind<Declared>().FromNew();

    EXPECT_EQ(container.Resolve<Shortest>().Parameters, 0);
    EXPECT_TRUE(container.Resolve<Declared>().FromBeta);
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Beta"})) << "nothing asked for an Alpha";
}

TEST(Container, StartMakesNonLazyBindingsInBindingOrderAndLeavesTheRestForTheirFirstResolve) {
    Journal journal;
    Container container;
    container.Bind<Journal>().FromInstance(journal);
    // Yoke is bound before Xray, against alphabetical order, so a container that sorted by name
    // would fail the check after Start.
    container.Bind<Yoke>().AsSingle().NonLazy();
    container.Bind<Lazy>().AsSingle();
    container.Bind<Xray>().AsSingle().NonLazy();
    EXPECT_TRUE(journal.Lines.empty()) << "nothing is made while binding";

    container.Start();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"Yoke", "Xray"}));

    // The second call adds no line to the journal, which shows that the object from the first call
    // was kept.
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
    // The child holds a pointer to the parent, so it is declared after it and destroyed before it.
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
        // When the caller passes no text about who asks, as in the second case, the message names
        // the constructor that needed the type.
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
        // The empty parent sends the search up one level before it fails, and the message must be
        // the same as for a single container.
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
    // Takes ISecond, the later entry in Service's interface list, so the call below has IFirst
    // free and ISecond in conflict.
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

    // The second round must report the same chain, so a failed Resolve may not leave marks of
    // unfinished objects behind.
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
        // Pair is bound first but made last, after its Beta and Alpha. Reversing the order of
        // making gives ~Pair, ~Alpha, ~Beta, while reversing the bindings would start with ~Beta.
        // An object thus goes before the ones it refers to.
        container.Bind<Pair>();
        container.Bind<Alpha>();
        container.Bind<Beta>();
        container.Resolve<Pair>();
        // Drops the three lines written by the constructors. The journal lives outside the block,
        // so it can still be read once the container is gone.
        journal.Lines.clear();
    }
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"~Pair", "~Alpha", "~Beta"}));
}

}  // namespace hush::containertest
