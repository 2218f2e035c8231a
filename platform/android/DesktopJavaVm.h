#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Container.h"
#include "platform/android/JavaBridge.h"

namespace hush::platform {

class DesktopJavaClass;

// An object on the desktop machine's heap. Objects keep each other alive through shared pointers (an intent
// holds its data URI); only references handed out to C++ are counted.
struct JavaInstance {
    const DesktopJavaClass* Class = nullptr;
    // The class object itself, which FindClass refers to, rather than an instance of the class.
    bool IsClassObject = false;
    // The stand-in's own state of the object.
    std::any State;
};

using JavaInstancePtr = std::shared_ptr<JavaInstance>;
using JavaArguments = std::span<const JavaValue>;

// What a class of the desktop machine offers. Types are written as Java names: "void", "boolean", "int", "long",
// "float", "double", "java.lang.String", or a class name ("android.net.Uri"); an object parameter takes null or
// an instance of exactly that class ("java.lang.Object" takes any object). Bodies are checked to have been given
// what their parameters say before they run; they may throw JavaBridgeError as a Java method throws.
class DesktopJavaClass {
public:
    // `self` is null for static methods.
    using MethodBody = std::function<JavaValue(const JavaInstancePtr& self, JavaArguments arguments)>;
    // Makes the new object's state.
    using ConstructorBody = std::function<std::any(JavaArguments arguments)>;
    using FieldRead = std::function<JavaValue()>;

    explicit DesktopJavaClass(std::string name) : _name(std::move(name)) {}

    DesktopJavaClass& AddConstructor(std::vector<std::string> parameters, ConstructorBody body);
    DesktopJavaClass& AddStaticField(std::string name, std::string type, FieldRead read);
    DesktopJavaClass& AddStaticMethod(std::string name, std::vector<std::string> parameters, std::string result,
                                      MethodBody body);
    DesktopJavaClass& AddMethod(std::string name, std::vector<std::string> parameters, std::string result,
                                MethodBody body);

    [[nodiscard]] const std::string& Name() const { return _name; }

private:
    friend class DesktopJavaVm;

    struct Method {
        std::string Name;
        bool IsStatic = false;
        std::vector<std::string> Parameters;
        std::string Result;
        MethodBody Body;
    };
    struct Constructor {
        std::vector<std::string> Parameters;
        ConstructorBody Body;
    };
    struct Field {
        std::string Name;
        std::string Type;
        FieldRead Read;
    };

    std::string _name;
    std::vector<Constructor> _constructors;
    std::vector<Field> _staticFields;
    std::vector<Method> _methods;
};

// The desktop's Java virtual machine: the classes the stand-ins define, nothing else, and a table of the
// references handed out to C++. Unknown classes, fields and methods throw JavaBridgeError as the JNI lookup
// would ("java.lang.ClassNotFoundException", "java.lang.NoSuchFieldError", "java.lang.NoSuchMethodError"); a null
// object throws "java.lang.NullPointerException"; a reference that was already released throws
// "java.lang.IllegalStateException". Main thread only.
class DesktopJavaVm final : public IJavaVm {
public:
    using Interfaces = engine::Implements<IJavaVm>;

    DesktopJavaVm();
    DesktopJavaVm(const DesktopJavaVm&) = delete;
    DesktopJavaVm& operator=(const DesktopJavaVm&) = delete;
    ~DesktopJavaVm() override;

    // A class by its full name ("android.net.Uri"), once; a second definition of a name throws std::logic_error.
    DesktopJavaClass& DefineClass(std::string name);

    [[nodiscard]] JavaReference FindClass(std::string_view className) override;
    [[nodiscard]] JavaReference NewObject(JavaReference javaClass, JavaArguments arguments) override;
    [[nodiscard]] JavaValue GetStaticField(JavaReference javaClass, std::string_view field, JavaType type) override;
    JavaValue CallStaticMethod(JavaReference javaClass, std::string_view method, JavaType result,
                               JavaArguments arguments) override;
    JavaValue CallMethod(JavaReference object, std::string_view method, JavaType result,
                         JavaArguments arguments) override;
    void DeleteReference(JavaReference reference) noexcept override;
    [[nodiscard]] std::size_t LiveReferences() const override { return _references.size(); }

    // For the stand-ins' bodies.
    [[nodiscard]] JavaInstancePtr NewInstance(std::string_view className, std::any state);
    // A new reference to `instance`, owned by whoever it is handed to; null gives the null reference.
    [[nodiscard]] JavaReference NewReference(JavaInstancePtr instance);
    // The object a reference stands for; throws for null and released references.
    [[nodiscard]] const JavaInstancePtr& Deref(JavaReference reference) const;

private:
    [[nodiscard]] const DesktopJavaClass& ClassOf(JavaReference javaClass) const;
    [[nodiscard]] std::string TypeNameOf(const JavaValue& value) const;
    [[nodiscard]] bool Accepts(const std::string& parameter, const JavaValue& argument) const;
    [[nodiscard]] bool AcceptsAll(const std::vector<std::string>& parameters, JavaArguments arguments) const;
    [[nodiscard]] std::string Describe(JavaArguments arguments) const;
    JavaValue Invoke(const DesktopJavaClass& javaClass, const JavaInstancePtr& self, std::string_view method,
                     JavaType result, JavaArguments arguments);

    std::map<std::string, std::unique_ptr<DesktopJavaClass>, std::less<>> _classes;
    std::map<const DesktopJavaClass*, JavaInstancePtr> _classObjects;
    std::unordered_map<std::uint64_t, JavaInstancePtr> _references;
    std::uint64_t _nextReference = 1;
};

}  // namespace hush::platform
