#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace hush::platform {

// A Java exception, or a lookup the bridge could not make (a class, field or method that is not there), as it
// reaches C++. `ExceptionClass` is the Java exception's class: "java.lang.ClassNotFoundException",
// "java.lang.NoSuchMethodError", "android.content.ActivityNotFoundException", ...
class JavaBridgeError : public std::runtime_error {
public:
    JavaBridgeError(std::string exceptionClass, const std::string& message)
        : std::runtime_error(exceptionClass + ": " + message), _exceptionClass(std::move(exceptionClass)) {}

    [[nodiscard]] const std::string& ExceptionClass() const { return _exceptionClass; }

private:
    std::string _exceptionClass;
};

// The kinds of Java value the bridge carries. Strings cross by value; every other object is a reference.
enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, Object };

// One reference the virtual machine handed out; 0 is null. Whoever receives one owns it and gives it back with
// IJavaVm::DeleteReference (JavaClass and JavaObject do that for the game).
struct JavaReference {
    std::uint64_t Id = 0;

    [[nodiscard]] explicit operator bool() const { return Id != 0; }
    friend bool operator==(JavaReference, JavaReference) = default;
};

// An argument or a result. monostate is "no value" (a void result).
using JavaValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, JavaReference>;

[[nodiscard]] std::string_view JavaTypeName(JavaType type);

// The Java virtual machine as the bridge sees it: classes by name, their static fields and methods, objects and
// their methods, and the table of references handed out to C++. A method is found by its name, the types of the
// arguments given and the result type asked for, as a JNI method ID is found by its signature; a Void result
// asked for discards whatever the method returns. Main thread only.
class IJavaVm {
public:
    virtual ~IJavaVm() = default;

    // Every JavaReference these return is a new reference owned by the caller; a failure returns none.
    [[nodiscard]] virtual JavaReference FindClass(std::string_view className) = 0;
    [[nodiscard]] virtual JavaReference NewObject(JavaReference javaClass, std::span<const JavaValue> arguments) = 0;
    [[nodiscard]] virtual JavaValue GetStaticField(JavaReference javaClass, std::string_view field, JavaType type) = 0;
    virtual JavaValue CallStaticMethod(JavaReference javaClass, std::string_view method, JavaType result,
                                       std::span<const JavaValue> arguments) = 0;
    virtual JavaValue CallMethod(JavaReference object, std::string_view method, JavaType result,
                                 std::span<const JavaValue> arguments) = 0;
    // Releases one reference; a null one is ignored.
    virtual void DeleteReference(JavaReference reference) noexcept = 0;

    // References handed out and not yet released.
    [[nodiscard]] virtual std::size_t LiveReferences() const = 0;
};

class JavaObject;

namespace java_detail {

template <class T>
inline constexpr bool AlwaysFalse = false;

template <class T>
constexpr JavaType ResultTypeOf() {
    if constexpr (std::is_void_v<T>) {
        return JavaType::Void;
    } else if constexpr (std::is_same_v<T, bool>) {
        return JavaType::Boolean;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return JavaType::Int;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return JavaType::Long;
    } else if constexpr (std::is_same_v<T, float>) {
        return JavaType::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        return JavaType::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return JavaType::String;
    } else if constexpr (std::is_same_v<T, JavaObject>) {
        return JavaType::Object;
    } else {
        static_assert(AlwaysFalse<T>, "no Java type for this result: use void, bool, int32, int64, float, double, "
                                      "std::string or JavaObject");
    }
}

}  // namespace java_detail

// One reference into a virtual machine, released exactly once: by Dispose() or when the handle dies, whichever
// comes first, also when an exception unwinds past it. Move-only. Using a null or disposed handle throws a
// java.lang.NullPointerException.
class JavaHandle {
public:
    JavaHandle(const JavaHandle&) = delete;
    JavaHandle& operator=(const JavaHandle&) = delete;
    JavaHandle(JavaHandle&& other) noexcept;
    JavaHandle& operator=(JavaHandle&& other) noexcept;
    ~JavaHandle() { Dispose(); }

    void Dispose() noexcept;
    [[nodiscard]] bool IsNull() const { return !_reference; }
    // Borrowed: it stays this handle's.
    [[nodiscard]] JavaReference Reference() const { return _reference; }

protected:
    JavaHandle() = default;
    JavaHandle(IJavaVm& vm, JavaReference reference) : _vm(&vm), _reference(reference) {}

    // The machine, and this handle's reference checked to be usable.
    [[nodiscard]] IJavaVm& Vm(std::string_view use) const;

    template <class T>
    [[nodiscard]] static T FromJava(IJavaVm& vm, JavaValue value);
    template <class T>
    [[nodiscard]] static JavaValue ToJava(const T& argument);

private:
    IJavaVm* _vm = nullptr;
    JavaReference _reference;
};

// An object of the virtual machine.
class JavaObject final : public JavaHandle {
public:
    // A null object.
    JavaObject() = default;
    // `new className(arguments...)`.
    template <class... Args>
    JavaObject(IJavaVm& vm, std::string_view className, const Args&... arguments);

    // Takes over a reference the machine handed out.
    [[nodiscard]] static JavaObject Adopt(IJavaVm& vm, JavaReference reference) { return JavaObject(vm, reference); }

    // The instance method `method(arguments...)`, returning T (void discards the result).
    template <class T = void, class... Args>
    T Call(std::string_view method, const Args&... arguments);

private:
    JavaObject(IJavaVm& vm, JavaReference reference) : JavaHandle(vm, reference) {}
};

// A class of the virtual machine, for its static fields and methods.
class JavaClass final : public JavaHandle {
public:
    JavaClass(IJavaVm& vm, std::string_view className) : JavaHandle(vm, vm.FindClass(className)) {}

    template <class T>
    [[nodiscard]] T GetStatic(std::string_view field);
    template <class T = void, class... Args>
    T CallStatic(std::string_view method, const Args&... arguments);
};

template <class T>
T JavaHandle::FromJava(IJavaVm& vm, JavaValue value) {
    if constexpr (std::is_void_v<T>) {
        return;
    } else if constexpr (std::is_same_v<T, JavaObject>) {
        if (const auto* reference = std::get_if<JavaReference>(&value)) return JavaObject::Adopt(vm, *reference);
        throw JavaBridgeError("java.lang.ClassCastException", "the result is not an object");
    } else {
        if (const auto* typed = std::get_if<T>(&value)) return std::move(*typed);
        throw JavaBridgeError("java.lang.ClassCastException",
                              "the result is not a " + std::string(JavaTypeName(java_detail::ResultTypeOf<T>())));
    }
}

template <class T>
JavaValue JavaHandle::ToJava(const T& argument) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
                  std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return argument;
    } else if constexpr (std::is_base_of_v<JavaHandle, T>) {
        // Lent for the call: the argument stays the caller's reference.
        return argument.Reference();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(argument));
    } else {
        static_assert(java_detail::AlwaysFalse<T>,
                      "no Java type for this argument: use bool, int32, int64, float, "
                      "double, a string or a JavaObject/JavaClass");
    }
}

template <class... Args>
JavaObject::JavaObject(IJavaVm& vm, std::string_view className, const Args&... arguments) {
    const JavaClass javaClass(vm, className);
    const std::array<JavaValue, sizeof...(Args)> values{ToJava(arguments)...};
    *this = JavaObject(vm, vm.NewObject(javaClass.Reference(), values));
}

template <class T, class... Args>
T JavaObject::Call(std::string_view method, const Args&... arguments) {
    IJavaVm& vm = Vm(method);
    const std::array<JavaValue, sizeof...(Args)> values{ToJava(arguments)...};
    return FromJava<T>(vm, vm.CallMethod(Reference(), method, java_detail::ResultTypeOf<T>(), values));
}

template <class T>
T JavaClass::GetStatic(std::string_view field) {
    IJavaVm& vm = Vm(field);
    return FromJava<T>(vm, vm.GetStaticField(Reference(), field, java_detail::ResultTypeOf<T>()));
}

template <class T, class... Args>
T JavaClass::CallStatic(std::string_view method, const Args&... arguments) {
    IJavaVm& vm = Vm(method);
    const std::array<JavaValue, sizeof...(Args)> values{ToJava(arguments)...};
    return FromJava<T>(vm, vm.CallStaticMethod(Reference(), method, java_detail::ResultTypeOf<T>(), values));
}

}  // namespace hush::platform
