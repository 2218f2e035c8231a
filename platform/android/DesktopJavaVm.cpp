/*
 * Plays a Java virtual machine inside the process. Classes are defined first, with C++ bodies for
 * their members; callers then look them up by name and hold numbered references, each an entry in
 * a table that shares ownership of an object. A call turns its reference back into an object,
 * walks the members of the class in the order they were added and runs the first one that fits.
 * Lookups that find nothing leave as JavaBridgeError under the name of the matching Java
 * exception.
 */
#include "platform/android/DesktopJavaVm.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace hush::platform {

namespace {

constexpr std::string_view ObjectClassName = "java.lang.Object";
constexpr std::string_view ClassClassName = "java.lang.Class";

// A name outside the table counts as a class name, so a misspelt "integer" gives Object and no
// error.
JavaType KindOf(std::string_view type) {
    constexpr std::pair<std::string_view, JavaType> Kinds[] = {
        {"void", JavaType::Void},
        {"boolean", JavaType::Boolean},
        {"int", JavaType::Int},
        {"long", JavaType::Long},
        {"float", JavaType::Float},
        {"double", JavaType::Double},
        {"java.lang.String", JavaType::String},
    };
    for (const auto& [name, kind] : Kinds) {
        if (name == type) return kind;
    }
    return JavaType::Object;
}

// Whether a body's value is of the kind its declaration promises (a fault of the stand-in otherwise).
[[maybe_unused]] bool HoldsKind(const JavaValue& value, JavaType kind) {
    switch (kind) {
        case JavaType::Void: return std::holds_alternative<std::monostate>(value);
        case JavaType::Boolean: return std::holds_alternative<bool>(value);
        case JavaType::Int: return std::holds_alternative<std::int32_t>(value);
        case JavaType::Long: return std::holds_alternative<std::int64_t>(value);
        case JavaType::Float: return std::holds_alternative<float>(value);
        case JavaType::Double: return std::holds_alternative<double>(value);
        // A null reference does not pass here: a body declared to return java.lang.String has to
        // give a std::string, although a String parameter does take null.
        case JavaType::String: return std::holds_alternative<std::string>(value);
        case JavaType::Object: return std::holds_alternative<JavaReference>(value);
    }
    return false;
}

}  // namespace

// Overloads are tried in the order added. A null argument fits any object parameter, so between
// two constructors that differ only in the class they take, the earlier one gets it.
DesktopJavaClass& DesktopJavaClass::AddConstructor(std::vector<std::string> parameters, ConstructorBody body) {
    _constructors.push_back({std::move(parameters), std::move(body)});
    return *this;
}

DesktopJavaClass& DesktopJavaClass::AddStaticField(std::string name, std::string type, FieldRead read) {
    _staticFields.push_back({std::move(name), std::move(type), std::move(read)});
    return *this;
}

DesktopJavaClass& DesktopJavaClass::AddStaticMethod(std::string name, std::vector<std::string> parameters,
                                                    std::string result, MethodBody body) {
    _methods.push_back({std::move(name), true, std::move(parameters), std::move(result), std::move(body)});
    return *this;
}

// Add members before calls run: growing the vector can move the very entry whose body Invoke is
// executing.
DesktopJavaClass& DesktopJavaClass::AddMethod(std::string name, std::vector<std::string> parameters, std::string result,
                                              MethodBody body) {
    _methods.push_back({std::move(name), false, std::move(parameters), std::move(result), std::move(body)});
    return *this;
}

DesktopJavaVm::DesktopJavaVm() = default;

DesktopJavaVm::~DesktopJavaVm() = default;

DesktopJavaClass& DesktopJavaVm::DefineClass(std::string name) {
    if (_classes.contains(name)) throw std::logic_error("DesktopJavaVm: class " + name + " is defined twice");
    auto owned = std::make_unique<DesktopJavaClass>(name);
    // Taken before the pointer moves into the map. The class itself stays on the heap, so the
    // reference remains good while more classes are defined.
    DesktopJavaClass& javaClass = *owned;
    _classes.emplace(std::move(name), std::move(owned));
    // One class object per class, made here because FindClass expects to find it. Its Class
    // pointer names the class it describes, not java.lang.Class.
    _classObjects.emplace(&javaClass, std::make_shared<JavaInstance>(JavaInstance{&javaClass, true, {}}));
    return javaClass;
}

// Looking up one class twice gives two references to the same object, and both have to be
// released.
JavaReference DesktopJavaVm::FindClass(std::string_view className) {
    const auto found = _classes.find(className);
    if (found == _classes.end()) throw JavaBridgeError("java.lang.ClassNotFoundException", std::string(className));
    return NewReference(_classObjects.at(found->second.get()));
}

JavaReference DesktopJavaVm::NewObject(JavaReference javaClass, JavaArguments arguments) {
    const DesktopJavaClass& type = ClassOf(javaClass);
    for (const auto& constructor : type._constructors) {
        if (!AcceptsAll(constructor.Parameters, arguments)) continue;
        // No reference exists yet while the body runs, so a constructor that throws leaves nothing
        // to release.
        std::any state = constructor.Body(arguments);
        return NewReference(std::make_shared<JavaInstance>(JavaInstance{&type, false, std::move(state)}));
    }
    throw JavaBridgeError("java.lang.NoSuchMethodError",
                          "no constructor " + type.Name() + "(" + Describe(arguments) + ")");
}

JavaValue DesktopJavaVm::GetStaticField(JavaReference javaClass, std::string_view field, JavaType type) {
    const DesktopJavaClass& owner = ClassOf(javaClass);
    for (const auto& each : owner._staticFields) {
        // The kinds must be equal, with no widening: an "int" field asked for as Long ends in
        // NoSuchFieldError. For objects only the kind is compared, not the class.
        if (each.Name != field || KindOf(each.Type) != type) continue;
        JavaValue value = each.Read();
        assert(HoldsKind(value, type) && "a static field read gave a value of another type");
        return value;
    }
    throw JavaBridgeError("java.lang.NoSuchFieldError", "no static field '" + std::string(field) + "' of type " +
                                                            std::string(JavaTypeName(type)) + " in class " +
                                                            owner.Name());
}

JavaValue DesktopJavaVm::CallStaticMethod(JavaReference javaClass, std::string_view method, JavaType result,
                                          JavaArguments arguments) {
    // The null self is what limits Invoke to static methods.
    return Invoke(ClassOf(javaClass), nullptr, method, result, arguments);
}

JavaValue DesktopJavaVm::CallMethod(JavaReference object, std::string_view method, JavaType result,
                                    JavaArguments arguments) {
    // Held here: the body may hand out references, and the caller's own stays valid meanwhile anyway.
    const JavaInstancePtr self = Deref(object);
    // A class object points at the class it describes, so without this check that class's instance
    // methods would run on it.
    if (self->IsClassObject) {
        throw JavaBridgeError("java.lang.NoSuchMethodError",
                              "no method '" + std::string(method) + "' in class " + std::string(ClassClassName));
    }
    return Invoke(*self->Class, self, method, result, arguments);
}

// Erasing an id that is not in the table does nothing, which covers null and a second release. The
// object lives on while another reference or object shares it.
void DesktopJavaVm::DeleteReference(JavaReference reference) noexcept { _references.erase(reference.Id); }

// The new object is in no table yet; a body that wants to return it passes it through
// NewReference.
JavaInstancePtr DesktopJavaVm::NewInstance(std::string_view className, std::any state) {
    const auto found = _classes.find(className);
    if (found == _classes.end()) throw JavaBridgeError("java.lang.ClassNotFoundException", std::string(className));
    return std::make_shared<JavaInstance>(JavaInstance{found->second.get(), false, std::move(state)});
}

JavaReference DesktopJavaVm::NewReference(JavaInstancePtr instance) {
    if (!instance) return {};
    // Ids count up from 1 and are not reused, so 0 stays free for null and a released id cannot
    // come to mean a newer object.
    const JavaReference reference{_nextReference++};
    _references.emplace(reference.Id, std::move(instance));
    return reference;
}

// What comes back is the table's own entry: other insertions leave it valid, but releasing this
// reference destroys it. Copy the pointer, as CallMethod does, when a body may run in between.
const JavaInstancePtr& DesktopJavaVm::Deref(JavaReference reference) const {
    if (!reference) throw JavaBridgeError("java.lang.NullPointerException", "the object is null");
    const auto found = _references.find(reference.Id);
    if (found == _references.end()) {
        throw JavaBridgeError("java.lang.IllegalStateException",
                              "reference " + std::to_string(reference.Id) + " was already released");
    }
    return found->second;
}

const DesktopJavaClass& DesktopJavaVm::ClassOf(JavaReference javaClass) const {
    const JavaInstancePtr& instance = Deref(javaClass);
    if (!instance->IsClassObject) {
        throw JavaBridgeError("java.lang.IllegalArgumentException",
                              "an instance of " + instance->Class->Name() + " is not a class");
    }
    // Owned by the class map, so it stays valid even if a body releases the class reference.
    return *instance->Class;
}

std::string DesktopJavaVm::TypeNameOf(const JavaValue& value) const {
    if (const auto* reference = std::get_if<JavaReference>(&value)) {
        if (!*reference) return "null";
        const JavaInstancePtr& instance = Deref(*reference);
        return instance->IsClassObject ? std::string(ClassClassName) : instance->Class->Name();
    }
    // Indexed by the variant's position, so this order must follow the alternatives of JavaValue:
    // a std::int32_t is alternative 2, and Kinds[2] is Int. Change both together.
    constexpr JavaType Kinds[] = {JavaType::Void,  JavaType::Boolean, JavaType::Int,    JavaType::Long,
                                  JavaType::Float, JavaType::Double,  JavaType::String, JavaType::Object};
    return std::string(JavaTypeName(Kinds[value.index()]));
}

bool DesktopJavaVm::Accepts(const std::string& parameter, const JavaValue& argument) const {
    const JavaType kind = KindOf(parameter);
    const auto* reference = std::get_if<JavaReference>(&argument);
    // A null reference fits any object parameter, strings included.
    if (reference && !*reference) return kind == JavaType::String || kind == JavaType::Object;
    // Primitives must match exactly too: an int32 argument does not fit a "long" parameter, and
    // nothing fits "void".
    if (kind != JavaType::Object) return kind != JavaType::Void && HoldsKind(argument, kind);
    // Compares class names and knows no inheritance. A class object goes by the name
    // java.lang.Class.
    return reference && (parameter == ObjectClassName || TypeNameOf(argument) == parameter);
}

bool DesktopJavaVm::AcceptsAll(const std::vector<std::string>& parameters, JavaArguments arguments) const {
    if (parameters.size() != arguments.size()) return false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!Accepts(parameters[i], arguments[i])) return false;
    }
    return true;
}

// Used for error messages: an int32 and a null reference give "int, null". A released reference
// among the arguments throws from here instead.
std::string DesktopJavaVm::Describe(JavaArguments arguments) const {
    std::string text;
    for (const JavaValue& argument : arguments) {
        if (!text.empty()) text += ", ";
        text += TypeNameOf(argument);
    }
    return text;
}

JavaValue DesktopJavaVm::Invoke(const DesktopJavaClass& javaClass, const JavaInstancePtr& self, std::string_view method,
                                JavaType result, JavaArguments arguments) {
    const bool isStatic = self == nullptr;
    for (const auto& each : javaClass._methods) {
        if (each.IsStatic != isStatic || each.Name != method || !AcceptsAll(each.Parameters, arguments)) continue;
        const JavaType declared = KindOf(each.Result);
        // Overloads may differ in their result alone. Asking for Void skips this test, so the
        // first one that fits by name and arguments runs, whatever it returns.
        if (result != JavaType::Void && declared != result) continue;
        // An object result must be a fresh reference, not one of the arguments': the caller takes
        // ownership of it, or it is released just below.
        JavaValue value = each.Body(self, arguments);
        assert(HoldsKind(value, declared) && "a method body gave a value of another type than it declares");
        if (result == JavaType::Void) {
            // Discarded: a returned object's reference is released here, not leaked.
            if (const auto* reference = std::get_if<JavaReference>(&value)) DeleteReference(*reference);
            return {};
        }
        return value;
    }
    throw JavaBridgeError("java.lang.NoSuchMethodError", std::string("no ") + (isStatic ? "static " : "") + "method '" +
                                                             std::string(JavaTypeName(result)) + " " +
                                                             std::string(method) + "(" + Describe(arguments) +
                                                             ")' in class " + javaClass.Name());
}

}  // namespace hush::platform
