#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Handle.h"

namespace hush::engine {

class Component;
class Container;
class Scene;
class SceneObject;

// Declared by a class as `using Interfaces = hush::engine::Implements<IFoo, IBar>;` so that BindInterfacesTo
// knows which of its bases it may be reached through.
template <class... I>
struct Implements {};

// Declared by a class as `using Inject = hush::engine::Constructor<IPauseProvider&, DebugLog&>;` to name the
// constructor the container calls, where the shortest one cannot be worked out or is not the one wanted.
template <class... Parameters>
struct Constructor {};

// A binding mistake or a dependency that cannot be provided; the message names the types involved.
class ContainerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object that needs itself, through constructors and Initialize methods; the message gives the chain.
class ContainerCycleError : public ContainerError {
public:
    using ContainerError::ContainerError;
};

// The demangled name of a type, namespaces kept ("hush::IPause").
[[nodiscard]] std::string TypeNameOf(const std::type_info& type);

template <class T>
class BindingBuilder;

// Holds one shared instance per binding and hands it out by contract type. A lookup takes the nearest container
// with a binding for the type and falls back to the parent: the app-wide container has none, each scene's
// container has the app-wide one. Everything here runs on the main thread.
class Container {
public:
    explicit Container(Container* parent = nullptr);
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    // Destroys what it made, newest first: an object goes before the ones it was built from.
    ~Container();

    [[nodiscard]] Container* Parent() const { return _parent; }
    // The scene searched by FromComponentInHierarchy and walked by InjectScene; null for the app-wide container.
    void SetScene(Scene* scene) { _scene = scene; }
    [[nodiscard]] Scene* GetScene() const { return _scene; }

    // Binding a contract twice in one container throws; a child may bind what its parent binds (and shadows it).
    // Without a From... call the container makes the instance itself (FromNew), which components cannot be.
    template <class T>
    BindingBuilder<T> Bind();
    // Every type listed in T::Interfaces, but not T itself.
    template <class T>
    BindingBuilder<T> BindInterfacesTo();
    template <class T>
    BindingBuilder<T> BindInterfacesAndSelfTo();

    // Called once the bindings are in: makes every NonLazy binding, in binding order.
    void Start();

    // Turns this (still empty) container into a dry run of a scene's composition: Start and InjectScene make what
    // they would make and resolve every Initialize's arguments, so they throw what the real composition would,
    // but no Initialize is called and no component stays marked as injected. What it made dies with it.
    void SetCheckOnly() { _checkOnly = true; }
    [[nodiscard]] bool IsCheckOnly() const { return _checkOnly; }

    // Throws ContainerError naming T and `askedBy` when nothing here or above binds T.
    template <class T>
    T& Resolve(std::string_view askedBy = {});
    // Null when T is unbound; a bound T that cannot be provided (a cycle, nothing found in the scene) still throws.
    template <class T>
    T* TryResolve(std::string_view askedBy = {});

    // Calls Initialize(...) on every component of the scene, inactive objects included, each at most once. A
    // component bound here that another one needs is injected first, whatever the scene order.
    void InjectScene();
    // Runtime instantiation: build the object dormant, inject it, then wake it.
    void Inject(Component& component);
    void InjectTree(SceneObject& root);

    // One constructor or Initialize parameter: `U&` and `const U&` receive the bound U (unbound throws),
    // `U*` receives the bound U or null when nothing binds U.
    template <class Parameter>
    decltype(auto) Argument(std::string_view askedBy);

    // "Player on object 'Player'", for messages.
    [[nodiscard]] static std::string DescribeComponent(const Component& component);
    // "Player.Initialize on object 'Player'": who asks for the arguments of an injection method.
    [[nodiscard]] static std::string DescribeInitialize(const std::type_info& componentType,
                                                        const Component& component);

private:
    template <class T>
    friend class BindingBuilder;

    using Owned = std::unique_ptr<void, void (*)(void*)>;

    enum class Source { New, Instance, Hierarchy };

    // What one Bind... call set up; shared by every contract of that call.
    struct Provider {
        std::string TypeName;
        Source From = Source::New;
        bool NonLazy = false;
        bool Creating = false;
        // The concrete object, as a pointer to the bound type; null until made or found.
        void* Instance = nullptr;
        // Set when the instance is a component, so it can be injected before it is handed out.
        Component* AsComponent = nullptr;
        LifeWatch ComponentLife;
        Owned (*Make)(Container&) = nullptr;
        // The candidate as a pointer to the bound type, or null when it is some other component.
        void* (*Match)(Component&) = nullptr;
    };

    struct ContractEntry {
        const std::type_info* Type;
        // From a pointer to the bound type to a pointer to the contract type (bases may sit at an offset).
        void* (*Upcast)(void*);
    };

    struct Contract {
        Provider* Target;
        void* (*Upcast)(void*);
    };

    // One step of what is being made or injected right now, kept by the root container for cycle messages.
    struct ChainLink {
        const Provider* Making;
        const Component* Injecting;
    };

    template <class T, class I>
    static void* Upcast(void* instance) {
        return static_cast<I*>(static_cast<T*>(instance));
    }
    template <class T, class... I>
    static std::vector<ContractEntry> InterfaceContracts(Implements<I...>*);
    template <class T>
    static Owned MakeNew(Container& container);

    Provider& AddBinding(std::string typeName, const std::vector<ContractEntry>& contracts);
    void SetInstance(Provider& provider, void* instance, Component* component);
    void* ResolveAs(const std::type_info& type, std::string_view askedBy, bool required);
    void* Provide(Provider& provider, std::string_view askedBy);
    void Create(Provider& provider);
    void Locate(Provider& provider, std::string_view askedBy);
    void InjectNow(Component& component);
    [[nodiscard]] Container& Root();
    [[nodiscard]] std::string DescribeCycle(const Provider& repeated);

    Container* _parent;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<Provider>> _providers;
    std::unordered_map<std::type_index, Contract> _contracts;
    // In creation order; destroyed from the back.
    std::vector<Owned> _made;
    // Used on the root container only, so a chain through parent and child reads as one.
    std::vector<ChainLink> _chain;
    bool _checkOnly = false;
    // What a dry run marked as injected, to unmark when it ends.
    std::vector<std::pair<Component*, LifeWatch>> _checked;
};

// Stands in for one constructor parameter of T: first while the container looks for the shortest constructor it
// can call, then to resolve that parameter. Never converts to T itself, so copy and move constructors never match.
// A by-value parameter matches too and receives a copy of the bound instance: take references.
template <class T>
class ConstructorArgument {
public:
    ConstructorArgument(Container& container, std::string_view askedBy) : _container(&container), _askedBy(askedBy) {}

    template <class U>
    requires(!std::is_pointer_v<U> && !std::is_same_v<std::remove_cv_t<U>, T>) operator U&() const {
        return _container->Argument<U&>(_askedBy);
    }
    template <class U>
    operator U*() const {
        return _container->Argument<U*>(_askedBy);
    }

private:
    Container* _container;
    std::string_view _askedBy;
};

template <std::size_t, class X>
using RepeatType = X;

template <class T, std::size_t... Index>
constexpr bool ConstructibleFromArguments(std::index_sequence<Index...>) {
    return requires { new T{std::declval<RepeatType<Index, ConstructorArgument<T>>>()...}; };
}

template <class T, std::size_t... Count>
constexpr int ShortestArity(std::index_sequence<Count...>) {
    constexpr bool viable[] = {ConstructibleFromArguments<T>(std::make_index_sequence<Count>{})...};
    for (int arity = 0; arity < int(sizeof...(Count)); ++arity) {
        if (viable[arity]) return arity;
    }
    return -1;
}

// The fewest parameters a constructor of T can be called with from the container, or -1. Up to 8 parameters.
// Two constructors of the same length cannot be told apart and both are skipped: declare `Inject` then.
template <class T>
constexpr int DeducedConstructorArity() {
    return ShortestArity<T>(std::make_index_sequence<9>{});
}

template <class T>
concept HasInjectConstructor = requires {
    typename T::Inject;
};

template <class T, class... Parameters>
constexpr bool ConstructibleFromList(Constructor<Parameters...>*) {
    return requires { new T{std::declval<Parameters>()...}; };
}

template <class T>
constexpr bool ContainerCanMake() {
    if constexpr (std::is_abstract_v<T>) {
        return false;
    } else if constexpr (HasInjectConstructor<T>) {
        return ConstructibleFromList<T>(static_cast<typename T::Inject*>(nullptr));
    } else {
        return DeducedConstructorArity<T>() >= 0;
    }
}

// Returned by Container::Bind...; every call returns the same builder for chaining. Use it in the binding
// statement only: it refers to the container's binding.
template <class T>
class BindingBuilder {
public:
    // A given object; the container neither makes, owns nor injects it (a scene component is injected with its
    // scene, and before it is handed out if that has not happened yet).
    BindingBuilder& FromInstance(T& instance) {
        Component* asComponent = nullptr;
        if constexpr (std::is_base_of_v<Component, T>) asComponent = &instance;
        _provider->From = Container::Source::Instance;
        _provider->Make = nullptr;
        _provider->Match = nullptr;
        _container->SetInstance(*_provider, &instance, asComponent);
        return *this;
    }

    // The first T in the scene this container serves, inactive objects included, then in the scenes of its
    // parents. Searched when first resolved (or at Start when NonLazy); finding none throws then.
    BindingBuilder& FromComponentInHierarchy() {
        static_assert(std::is_base_of_v<Component, T>, "FromComponentInHierarchy binds a component type");
        _provider->From = Container::Source::Hierarchy;
        _provider->Make = nullptr;
        _container->SetInstance(*_provider, nullptr, nullptr);
        _provider->Match = [](Component& candidate) -> void* { return dynamic_cast<T*>(&candidate); };
        return *this;
    }

    // Made by the container, which owns it: the constructor named by T::Inject, otherwise the one with the fewest
    // parameters, each resolved like an Initialize parameter.
    BindingBuilder& FromNew() {
        static_assert(!std::is_base_of_v<Component, T>,
                      "components live in scenes: bind them FromInstance or FromComponentInHierarchy");
        static_assert(!std::is_abstract_v<T>, "the container cannot make an abstract type");
        static_assert(ContainerCanMake<T>(),
                      "no constructor of T can be called with references or pointers to bound types (up to 8): "
                      "declare `using Inject = hush::engine::Constructor<...>;` with its parameter types");
        _provider->From = Container::Source::New;
        _provider->Match = nullptr;
        _container->SetInstance(*_provider, nullptr, nullptr);
        _provider->Make = &Container::MakeNew<T>;
        return *this;
    }

    // One instance for the container; the only lifetime there is.
    BindingBuilder& AsSingle() { return *this; }

    // Made (or found) at Start instead of at the first resolve.
    BindingBuilder& NonLazy() {
        _provider->NonLazy = true;
        return *this;
    }

private:
    friend class Container;

    BindingBuilder(Container& container, Container::Provider& provider) : _container(&container), _provider(&provider) {
        if constexpr (!std::is_base_of_v<Component, T>) {
            if constexpr (ContainerCanMake<T>()) _provider->Make = &Container::MakeNew<T>;
        }
    }

    Container* _container;
    Container::Provider* _provider;
};

template <class T>
BindingBuilder<T> Container::Bind() {
    return BindingBuilder<T>(*this, AddBinding(TypeNameOf(typeid(T)), {{&typeid(T), &Upcast<T, T>}}));
}

template <class T, class... I>
std::vector<Container::ContractEntry> Container::InterfaceContracts(Implements<I...>*) {
    static_assert((std::is_base_of_v<I, T> && ...), "T::Interfaces lists a type T does not derive from");
    static_assert((std::is_convertible_v<T*, I*> && ...), "T::Interfaces lists a private or ambiguous base of T");
    return {{&typeid(I), &Upcast<T, I>}...};
}

template <class T>
BindingBuilder<T> Container::BindInterfacesTo() {
    static_assert(
        requires { typename T::Interfaces; },
        "BindInterfacesTo<T> needs T to declare `using Interfaces = hush::engine::Implements<...>;`");
    return BindingBuilder<T>(
        *this, AddBinding(TypeNameOf(typeid(T)), InterfaceContracts<T>(static_cast<typename T::Interfaces*>(nullptr))));
}

template <class T>
BindingBuilder<T> Container::BindInterfacesAndSelfTo() {
    static_assert(
        requires { typename T::Interfaces; },
        "BindInterfacesAndSelfTo<T> needs T to declare `using Interfaces = hush::engine::Implements<...>;`");
    std::vector<ContractEntry> contracts = InterfaceContracts<T>(static_cast<typename T::Interfaces*>(nullptr));
    contracts.push_back({&typeid(T), &Upcast<T, T>});
    return BindingBuilder<T>(*this, AddBinding(TypeNameOf(typeid(T)), contracts));
}

template <class T>
T& Container::Resolve(std::string_view askedBy) {
    static_assert(!std::is_reference_v<T> && !std::is_pointer_v<T> && !std::is_const_v<T>,
                  "Resolve<T> takes the bound type itself: Resolve<IPause>(), not Resolve<IPause&>()");
    return *static_cast<T*>(ResolveAs(typeid(T), askedBy, true));
}

template <class T>
T* Container::TryResolve(std::string_view askedBy) {
    static_assert(!std::is_reference_v<T> && !std::is_pointer_v<T> && !std::is_const_v<T>,
                  "TryResolve<T> takes the bound type itself: TryResolve<IPause>(), not TryResolve<IPause*>()");
    return static_cast<T*>(ResolveAs(typeid(T), askedBy, false));
}

template <class Parameter>
decltype(auto) Container::Argument(std::string_view askedBy) {
    if constexpr (std::is_pointer_v<std::remove_cv_t<Parameter>>) {
        using Bound = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<Parameter>>>;
        static_assert(!std::is_pointer_v<Bound>, "a parameter the container fills is U&, const U& or U*");
        return TryResolve<Bound>(askedBy);
    } else {
        static_assert(std::is_lvalue_reference_v<Parameter>,
                      "a parameter the container fills is U&, const U& or U* (no values, no U&&)");
        using Bound = std::remove_cvref_t<Parameter>;
        static_assert(!std::is_pointer_v<Bound>, "a parameter the container fills is U&, const U& or U*");
        return Resolve<Bound>(askedBy);
    }
}

template <class T, class... Parameters>
T* MakeFromList([[maybe_unused]] Container& container, [[maybe_unused]] std::string_view askedBy,
                Constructor<Parameters...>*) {
    // Braces: the arguments are resolved, and so made, left to right.
    return new T{container.Argument<Parameters>(askedBy)...};
}

template <class T, std::size_t... Index>
T* MakeFromArguments([[maybe_unused]] Container& container, [[maybe_unused]] std::string_view askedBy,
                     std::index_sequence<Index...>) {
    return new T{RepeatType<Index, ConstructorArgument<T>>(container, askedBy)...};
}

template <class T>
Container::Owned Container::MakeNew(Container& container) {
    const std::string askedBy = "constructor of " + TypeNameOf(typeid(T));
    T* made = nullptr;
    if constexpr (HasInjectConstructor<T>) {
        made = MakeFromList<T>(container, askedBy, static_cast<typename T::Inject*>(nullptr));
    } else {
        made = MakeFromArguments<T>(container, askedBy, std::make_index_sequence<DeducedConstructorArity<T>()>{});
    }
    return Owned(made, [](void* instance) { delete static_cast<T*>(instance); });
}

}  // namespace hush::engine
