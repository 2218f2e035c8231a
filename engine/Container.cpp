/*
 * Resolves dependencies by type: a request climbs from a container through its parents to the
 * nearest binding, whose provider then constructs an object or finds a component in a scene, and
 * keeps it for later requests. Constructing and injecting both resolve further dependencies
 * through the same path, so the calls nest. The links under way are kept in one chain on the root
 * container, which tells who is asking and names the members of a cycle. Objects the container
 * makes are owned by it; components are merely watched, since they can be destroyed while still
 * bound.
 */
#include "engine/Container.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace hush::engine {

namespace {

// "hush::game::Player" -> "Player"; qualifiers inside template arguments are left alone.
std::string WithoutNamespaces(const std::string& name) {
    // Only a "::" outside brackets moves the start. "std::vector<hush::game::Player>" becomes
    // "vector<hush::game::Player>", and counting parentheses as well turns "(anonymous
    // namespace)::Player" into "Player".
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

}  // namespace

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. When it fails, the
    // raw type name is used.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

Container::Container(Container* parent) : _parent(parent) {}

// Newest first: an object enters _made after its constructor returns, so whatever that constructor
// had made stands earlier in the list and outlives it. The vector's own destructor promises no
// such order. Components marked by a check-only container are then unmarked, so that a later
// container injects them for real; the life watch skips those already destroyed.
Container::~Container() {
    while (!_made.empty()) _made.pop_back();
    for (const auto& [component, life] : _checked) {
        if (!life.expired()) component->_injected = false;
    }
}

std::string Container::DescribeComponent(const Component& component) {
    const std::string type = WithoutNamespaces(TypeNameOf(typeid(component)));
    if (!component._object) return type + " (on no object)";
    return type + " on object '" + component._object->Name() + "'";
}

std::string Container::DescribeInitialize(const std::type_info& componentType, const Component& component) {
    const std::string type = WithoutNamespaces(TypeNameOf(componentType));
    if (!component._object) return type + ".Initialize (on no object)";
    return type + ".Initialize on object '" + component._object->Name() + "'";
}

Container::Provider& Container::AddBinding(std::string typeName, const std::vector<ContractEntry>& contracts) {
    // Checked whole before anything is added, so a refused binding leaves the container as it was.
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        const std::type_index type(*contracts[i].Type);
        bool twice = _contracts.count(type) > 0;
        // Catches a type listed twice within this one binding, which _contracts cannot show yet
        // because nothing has been added.
        for (std::size_t j = 0; j < i; ++j) twice = twice || std::type_index(*contracts[j].Type) == type;
        if (twice) {
            const std::string again = " (again by the binding of " + typeName + ")";
            throw ContainerError(TypeNameOf(*contracts[i].Type) + " is bound twice in one container" + again);
        }
    }
    auto provider = std::make_unique<Provider>();
    provider->TypeName = std::move(typeName);
    for (const ContractEntry& contract : contracts) {
        // The Provider sits on the heap, so this pointer stays good when _providers grows or the
        // unique_ptr moves into it below.
        _contracts.emplace(std::type_index(*contract.Type), Contract{provider.get(), contract.Upcast});
    }
    _providers.push_back(std::move(provider));
    return *_providers.back();
}

// The untyped pointer is what gets handed out; the Component pointer beside it lets Provide check
// the component's life and inject it. Without a component the watch is empty, and Provide does not
// consult it.
void Container::SetInstance(Provider& provider, void* instance, Component* component) {
    provider.Instance = instance;
    provider.AsComponent = component;
    provider.ComponentLife = component ? component->Watch() : LifeWatch();
}

void Container::Start() {
    // By index: a constructor may add bindings while this runs.
    for (std::size_t i = 0; i < _providers.size(); ++i) {
        if (_providers[i]->NonLazy) Provide(*_providers[i], "the container's start");
    }
}

void* Container::ResolveAs(const std::type_info& type, std::string_view askedBy, bool required) {
    for (Container* container = this; container; container = container->_parent) {
        const auto found = container->_contracts.find(std::type_index(type));
        if (found == container->_contracts.end()) continue;
        // Provide runs on the container that holds the binding, so the object's own dependencies
        // are looked up from there upwards, and a parent's object does not pick up a child's
        // bindings. Upcast then turns the stored pointer into one to the type asked for.
        return found->second.Upcast(container->Provide(*found->second.Target, askedBy));
    }
    // An optional request gets null just for a missing binding; a binding that fails to provide
    // still throws.
    if (!required) return nullptr;
    std::string message = "no binding for " + TypeNameOf(type);
    if (!askedBy.empty()) message += ", asked by " + std::string(askedBy);
    throw ContainerError(message);
}

void* Container::Provide(Provider& provider, std::string_view askedBy) {
    if (!provider.Instance) {
        if (provider.From == Source::Hierarchy) {
            Locate(provider, askedBy);
        } else {
            Create(provider);
        }
    }
    if (Component* component = provider.AsComponent) {
        if (provider.ComponentLife.expired()) {
            throw ContainerError("the " + provider.TypeName + " bound in the container was destroyed, asked by " +
                                 std::string(askedBy));
        }
        // A scene component is injected by its own scene's container, whoever asks for it, before it is handed
        // out. A constructor only keeps what it receives, so when injecting first would need the very object
        // being made (a hub whose Initialize needs a helper that keeps the hub), the constructor gets the component
        // as it is and the component is injected in its own turn.
        if (!component->_injected && component->_object) {
            // The last link is the innermost work under way: a set Making means a constructor is
            // asking, a null one an Initialize.
            const std::vector<ChainLink>& chain = Root()._chain;
            const bool askedByConstructor = !chain.empty() && chain.back().Making != nullptr;
            Container& owner = component->_object->GetScene().GetContainer();
            try {
                owner.InjectNow(*component);
            } catch (const ContainerCycleError&) {
                // InjectNow has already cleared the component's mark by now, so a later request or
                // scene pass tries the injection again.
                if (!askedByConstructor) throw;
            }
        }
    }
    return provider.Instance;
}

void Container::Create(Provider& provider) {
    if (!provider.Make) {
        throw ContainerError("the binding of " + provider.TypeName +
                             " has no source: bind components FromInstance or FromComponentInHierarchy, and give "
                             "other types a constructor of references or pointers, or `using Inject = "
                             "hush::engine::Constructor<...>;`");
    }
    // Still being constructed further up the chain, so its constructor has come round to needing
    // itself.
    if (provider.Creating) throw ContainerCycleError(DescribeCycle(provider));

    // Local so it may use the private chain; undoes the marks when the constructor throws, too.
    struct Making {
        Provider& Made;
        std::vector<ChainLink>& Chain;
        ~Making() {
            Made.Creating = false;
            Chain.pop_back();
        }
    };
    std::vector<ChainLink>& chain = Root()._chain;
    chain.push_back({&provider, nullptr});
    provider.Creating = true;
    const Making making{provider, chain};

    Owned made = provider.Make(*this);
    // Set after the constructor returns: if it throws, Instance stays null and a later request
    // tries again.
    provider.Instance = made.get();
    _made.push_back(std::move(made));
}

// Searches this container's scene, then those of its parents, and takes the first live match. The
// result is kept, so a component destroyed afterwards makes Provide throw instead of starting a
// new search.
void Container::Locate(Provider& provider, std::string_view askedBy) {
    std::string searched;
    for (Container* container = this; container; container = container->_parent) {
        if (!container->_scene) continue;
        Component* found = nullptr;
        void* typed = nullptr;
        container->_scene->ForEachComponent([&](Component& candidate) {
            // Returning true moves on to the next component; false ends the walk.
            if (candidate.IsDestroyed()) return true;
            typed = provider.Match(candidate);
            if (typed) found = &candidate;
            return found == nullptr;
        });
        if (found) {
            SetInstance(provider, typed, found);
            return;
        }
        searched += (searched.empty() ? "'" : ", '") + container->_scene->Name() + "'";
    }
    std::string message = "no " + provider.TypeName + " component found in ";
    message += searched.empty() ? "any scene (the container serves none)" : "scene " + searched;
    message += " (inactive objects included)";
    if (!askedBy.empty()) message += ", asked by " + std::string(askedBy);
    throw ContainerError(message);
}

void Container::InjectScene() {
    if (!_scene) throw ContainerError("InjectScene on a container that serves no scene");
    // Gathered first: an Initialize may add objects, which the factory that made them injects.
    std::vector<Component*> components;
    _scene->ForEachComponent([&](Component& component) {
        components.push_back(&component);
        return true;
    });
    // A component already injected because an earlier one asked for it returns at once through its
    // mark.
    for (Component* component : components) InjectNow(*component);
}

void Container::Inject(Component& component) { InjectNow(component); }

void Container::InjectTree(SceneObject& root) {
    std::vector<Component*> components;
    std::vector<SceneObject*> open{&root};
    while (!open.empty()) {
        SceneObject& object = *open.back();
        open.pop_back();
        for (const auto& component : object.Components()) components.push_back(component.get());
        // Pushed in reverse so the first child is popped first. A root with children A and B,
        // where A has a child A1, is gathered as root, A, A1, B: parents come before their
        // children.
        for (auto child = object.Children().rbegin(); child != object.Children().rend(); ++child) {
            open.push_back(child->get());
        }
    }
    for (Component* component : components) InjectNow(*component);
}

void Container::InjectNow(Component& component) {
    // Marked before the call: a cycle through Initialize methods ends here instead of recursing.
    if (component._injected) return;
    component._injected = true;
    // Recorded with a life watch, because the destructor must not touch a component that has been
    // destroyed by then.
    if (_checkOnly) _checked.emplace_back(&component, component.Watch());
    if (!component._inject) return;

    struct Injecting {
        std::vector<ChainLink>& Chain;
        ~Injecting() { Chain.pop_back(); }
    };
    std::vector<ChainLink>& chain = Root()._chain;
    // A null Making marks this link as an injection, which Provide reads to tell an Initialize
    // from a constructor.
    chain.push_back({nullptr, &component});
    const Injecting injecting{chain};
    try {
        component._inject(component, *this);
    } catch (...) {
        // The arguments are resolved before Initialize is called: a failure leaves the component uninjected.
        component._injected = false;
        throw;
    }
}

// Containers of one family share the root's chain, so a cycle that crosses from child to parent
// shows up whole.
Container& Container::Root() {
    Container* root = this;
    while (root->_parent) root = root->_parent;
    return *root;
}

std::string Container::DescribeCycle(const Provider& repeated) {
    const std::vector<ChainLink>& chain = Root()._chain;
    // Skips the links that merely led to the cycle: with X, A, B under way and A needed again, the
    // message reads "dependency cycle: A -> B -> A".
    std::size_t first = 0;
    while (first < chain.size() && chain[first].Making != &repeated) ++first;
    std::string message = "dependency cycle: ";
    for (std::size_t i = first; i < chain.size(); ++i) {
        message += chain[i].Making ? chain[i].Making->TypeName : DescribeComponent(*chain[i].Injecting);
        message += " -> ";
    }
    return message + repeated.TypeName;
}

}  // namespace hush::engine
