/*
 * Names the Java types for messages and keeps JavaHandle's ownership: a move empties its source,
 * so the reference has one handle to release it.
 */
#include "platform/android/JavaBridge.h"

#include <utility>

namespace hush::platform {

std::string_view JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void: return "void";
        case JavaType::Boolean: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::Long: return "long";
        case JavaType::Float: return "float";
        case JavaType::Double: return "double";
        case JavaType::String: return "java.lang.String";
        case JavaType::Object: return "java.lang.Object";
    }
    return "?";
}

JavaHandle::JavaHandle(JavaHandle&& other) noexcept
    : _vm(std::exchange(other._vm, nullptr)), _reference(std::exchange(other._reference, {})) {}

JavaHandle& JavaHandle::operator=(JavaHandle&& other) noexcept {
    if (this != &other) {
        // Gives back the reference held so far, which would otherwise leak. The self check above
        // keeps a self-move from releasing its own.
        Dispose();
        _vm = std::exchange(other._vm, nullptr);
        _reference = std::exchange(other._reference, {});
    }
    return *this;
}

void JavaHandle::Dispose() noexcept {
    if (_vm && _reference) _vm->DeleteReference(_reference);
    // Cleared so that a later Dispose or the destructor finds nothing to release.
    _vm = nullptr;
    _reference = {};
}

IJavaVm& JavaHandle::Vm(std::string_view use) const {
    if (!_vm || !_reference)
        throw JavaBridgeError("java.lang.NullPointerException", "'" + std::string(use) + "' on a null reference");
    return *_vm;
}

}  // namespace hush::platform
