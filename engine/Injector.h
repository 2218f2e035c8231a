#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Container.h"

namespace hush::engine {

// Whether `Method` is the kind of Initialize the container can call: a non-static, non-const member function
// returning void. Its parameters are checked one by one when the call is built.
template <class Method>
struct IsInjectionMethod : std::false_type {};
template <class C, class... Parameters>
struct IsInjectionMethod<void (C::*)(Parameters...)> : std::true_type {};
template <class C, class... Parameters>
struct IsInjectionMethod<void (C::*)(Parameters...) noexcept> : std::true_type {};

template <class T, class C, bool NoExcept, class... Parameters>
void CallInitialize(T& component, [[maybe_unused]] Container& container,
                    void (C::*initialize)(Parameters...) noexcept(NoExcept)) {
    const std::string askedBy = Container::DescribeInitialize(typeid(T), component);
    // Braces: the arguments are resolved, and so injected or made, left to right.
    std::tuple<Parameters...> arguments{container.Argument<Parameters>(askedBy)...};
    if (container.IsCheckOnly()) return;
    std::apply([&](Parameters... resolved) { (component.*initialize)(resolved...); }, arguments);
}

// The injector of component type T: it calls T's Initialize(...) with every argument resolved from the container,
// reading the parameter types from `&T::Initialize` (which may be declared by a base of T). A `U&` or `const U&`
// parameter must be bound; a `U*` parameter receives null when nothing binds U. Null when T has no Initialize, or
// when T declares `static constexpr bool InitializedByCode = true` (its Initialize is called by whoever makes it,
// a spawned creature's say, and the container leaves it alone).
template <class T>
InjectFn InjectorOf() {
    if constexpr (requires { requires T::InitializedByCode; }) {
        return nullptr;
    } else if constexpr (requires { &T::Initialize; }) {
        static_assert(IsInjectionMethod<decltype(&T::Initialize)>::value,
                      "Initialize must be a non-static, non-const member function returning void whose parameters "
                      "are U&, const U& or U*");
        return [](Component& component, Container& container) {
            CallInitialize(static_cast<T&>(component), container, &T::Initialize);
        };
    } else {
        return nullptr;
    }
}

}  // namespace hush::engine
