/*
 * Defines the Java classes through which the game opens its settings page. The game parses a Uri,
 * puts it in an Intent that already has its action, and passes that to startActivity on the
 * activity read from the player class; only there are both values checked. Each object's state is
 * a C++ struct held in a std::any, so a handler's cast must name the very type its class was
 * created with.
 */
#include "platform/android/DesktopAndroidClasses.h"

#include <utility>

#include "platform/android/AndroidNames.h"
#include "platform/android/DesktopJavaVm.h"

namespace hush::platform {

namespace {

struct UriState {
    std::string Text;
};

// setData stores the dereferenced Uri instance here, not the reference number the caller passed.
struct IntentState {
    std::string Action;
    JavaInstancePtr Data;  // an android.net.Uri, or null
};

// An argument that holds no std::string counts as null. The result refers into the argument
// itself, so it must not outlive it.
const std::string& StringArgument(const JavaValue& argument) {
    const auto* text = std::get_if<std::string>(&argument);
    if (!text) throw JavaBridgeError("java.lang.NullPointerException", "a null string");
    return *text;
}

// How a phone's log shows an intent nobody handles.
std::string Describe(const IntentState& intent) {
    // With action A and data package:x the braces hold "act=A dat=package:x"; without data the dat
    // part is left out.
    std::string text = "No Activity found to handle Intent { act=" + intent.Action;
    if (intent.Data) text += " dat=" + std::any_cast<const UriState&>(intent.Data->State).Text;
    return text + " }";
}

}  // namespace

void DefineDesktopAndroidClasses(DesktopJavaVm& vm, std::string packageIdentifier,
                                 std::function<void()> openApplicationDetails) {
    const std::string uri(UriClass);
    const std::string intent(IntentClass);
    const std::string activity(ActivityClass);

    vm.DefineClass(uri)
        .AddStaticMethod("parse", {"java.lang.String"}, uri,
                         [&vm](const JavaInstancePtr&, JavaArguments arguments) -> JavaValue {
                             return vm.NewReference(vm.NewInstance(UriClass, UriState{StringArgument(arguments[0])}));
                         })
        .AddMethod("toString", {}, "java.lang.String", [](const JavaInstancePtr& self, JavaArguments) -> JavaValue {
            return std::any_cast<const UriState&>(self->State).Text;
        });

    vm.DefineClass(intent)
        .AddConstructor({"java.lang.String"},
                        [](JavaArguments arguments) -> std::any {
                            // A null action is accepted and kept as empty text, which
                            // startActivity later rejects because it differs from the settings
                            // action.
                            const auto* action = std::get_if<std::string>(&arguments[0]);
                            return IntentState{action ? *action : std::string(), nullptr};
                        })
        .AddMethod("setData", {uri}, intent, [&vm](const JavaInstancePtr& self, JavaArguments arguments) -> JavaValue {
            const auto reference = std::get<JavaReference>(arguments[0]);
            // A null reference clears data set earlier.
            std::any_cast<IntentState&>(self->State).Data = reference ? vm.Deref(reference) : nullptr;
            // Returns the intent itself, as a new reference the caller must release.
            return vm.NewReference(self);
        });

    vm.DefineClass(activity).AddMethod(
        "startActivity", {intent}, "void",
        [&vm, expected = std::string(PackageUriScheme) + packageIdentifier, open = std::move(openApplicationDetails)](
            const JavaInstancePtr&, JavaArguments arguments) -> JavaValue {
            const JavaInstancePtr& target = vm.Deref(std::get<JavaReference>(arguments[0]));
            const auto& started = std::any_cast<const IntentState&>(target->State);
            // Both parts must match exactly: for the identifier com.hush.game the data must read
            // package:com.hush.game. Data is tested for null before its state is read, since an
            // intent may be started without any.
            const bool ours = started.Action == ApplicationDetailsSettingsAction && started.Data &&
                              std::any_cast<const UriState&>(started.Data->State).Text == expected;
            if (!ours) throw JavaBridgeError("android.content.ActivityNotFoundException", Describe(started));
            open();
            return {};
        });

    // The activity is created once, here, and each read of the field hands out a new reference to
    // that same instance.
    vm.DefineClass(std::string(EnginePlayerClass))
        .AddStaticField(
            std::string(CurrentActivityField), activity,
            [&vm, running = vm.NewInstance(ActivityClass, {})]() -> JavaValue { return vm.NewReference(running); });
}

}  // namespace hush::platform
