#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/android/AndroidNames.h"
#include "platform/android/DesktopAndroidClasses.h"
#include "platform/android/DesktopJavaVm.h"
#include "platform/android/JavaBridge.h"

namespace hush::platform {
namespace {

constexpr std::string_view Package = "com.hush.game";

// The steps that send the player to the app's page in the system settings, as the game takes them.
struct SettingsRequest {
    // The defaults together form a request that succeeds, so a test can spoil one field and leave
    // the others right.
    std::string_view Action = ApplicationDetailsSettingsAction;
    std::string Data = std::string(PackageUriScheme) + std::string(Package);
    bool SetData = true;
};

// Each wrapper is a local, so its reference is released on return and also when a call throws.
// Five are held at the last call: player, activity, intent, uriClass and uri. The intent that
// setData returns is a temporary, released at the end of its statement.
void StartSettingsActivity(IJavaVm& vm, const SettingsRequest& request = {}) {
    JavaClass player(vm, EnginePlayerClass);
    JavaObject activity = player.GetStatic<JavaObject>(CurrentActivityField);
    JavaObject intent(vm, IntentClass, request.Action);
    JavaClass uriClass(vm, UriClass);
    JavaObject uri = uriClass.CallStatic<JavaObject>("parse", request.Data);
    if (request.SetData) intent.Call<JavaObject>("setData", uri);
    activity.Call("startActivity", intent);
}

class JavaBridgeTest : public ::testing::Test {
protected:
    JavaBridgeTest() {
        // Package is the one app whose page can be opened. The callback captures this and only
        // counts, so the fixture must outlive the calls made on the machine.
        DefineDesktopAndroidClasses(_vm, std::string(Package), [this] { ++_pagesOpened; });
    }

    DesktopJavaVm _vm;
    int _pagesOpened = 0;
};

TEST_F(JavaBridgeTest, SettingsStepsStartTheAppsPageAndReleaseEveryReference) {
    {
        JavaClass player(_vm, EnginePlayerClass);
        const JavaObject activity = player.GetStatic<JavaObject>(CurrentActivityField);
        EXPECT_FALSE(activity.IsNull());
        // One reference for the class and one for the activity. Both wrappers end with this block,
        // which brings the count back to 0.
        EXPECT_EQ(_vm.LiveReferences(), 2u);
    }
    EXPECT_EQ(_vm.LiveReferences(), 0u);

    StartSettingsActivity(_vm);
    EXPECT_EQ(_pagesOpened, 1);
    EXPECT_EQ(_vm.LiveReferences(), 0u);
}

TEST_F(JavaBridgeTest, FailedStartReleasesEveryReference) {
    struct Case {
        const char* Name;
        SettingsRequest Request;
    };
    // Each case spoils one part of the request: action and data must both be right, and the data
    // needs its scheme in front of the package name.
    const Case cases[] = {
        {"another app's page", {.Data = "package:com.other.game"}},
        {"another action", {.Action = "android.settings.SETTINGS"}},
        {"no data", {.SetData = false}},
        {"data without the scheme", {.Data = std::string(Package)}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        try {
            StartSettingsActivity(_vm, each.Request);
            ADD_FAILURE() << "started";
        } catch (const JavaBridgeError& error) {
            EXPECT_EQ(error.ExceptionClass(), "android.content.ActivityNotFoundException");
        }
        EXPECT_EQ(_pagesOpened, 0);
        // The error is thrown by the last call, with all the wrappers still alive, so a count of 0
        // shows that unwinding released them.
        EXPECT_EQ(_vm.LiveReferences(), 0u);
    }
}

TEST_F(JavaBridgeTest, ActivityNotFoundNamesTheIntent) {
    try {
        StartSettingsActivity(_vm, {.Data = "package:com.other.game"});
        FAIL() << "started";
    } catch (const JavaBridgeError& error) {
        EXPECT_STREQ(error.what(),
                     "android.content.ActivityNotFoundException: No Activity found to handle Intent { "
                     "act=android.settings.APPLICATION_DETAILS_SETTINGS dat=package:com.other.game }");
    }
}

TEST_F(JavaBridgeTest, BadLookupsAndNullsThrowTheJavaErrorsAndLeakNothing) {
    struct Case {
        const char* Name;
        // Takes the machine as an argument and creates its wrappers inside, so they are all gone
        // by the time the error is caught and the references are counted.
        std::function<void(IJavaVm&)> Call;
        const char* ExceptionClass;
    };
    const Case cases[] = {
        {"unknown class", [](IJavaVm& vm) { JavaClass(vm, "android.media.AudioRecorder"); },
         "java.lang.ClassNotFoundException"},
        {"unknown class of an object", [](IJavaVm& vm) { JavaObject(vm, "android.content.Intnet", "x"); },
         "java.lang.ClassNotFoundException"},
        {"unknown static method", [](IJavaVm& vm) { JavaClass(vm, UriClass).CallStatic<JavaObject>("fromFile", "x"); },
         "java.lang.NoSuchMethodError"},
        {"arguments of other types", [](IJavaVm& vm) { JavaClass(vm, UriClass).CallStatic<JavaObject>("parse", 7); },
         "java.lang.NoSuchMethodError"},
        {"too many arguments", [](IJavaVm& vm) { JavaClass(vm, UriClass).CallStatic<JavaObject>("parse", "a", "b"); },
         "java.lang.NoSuchMethodError"},
        {"another result type", [](IJavaVm& vm) { JavaClass(vm, UriClass).CallStatic<int>("parse", "x"); },
         "java.lang.NoSuchMethodError"},
        {"instance method called static",
         [](IJavaVm& vm) { JavaClass(vm, UriClass).CallStatic<std::string>("toString"); },
         "java.lang.NoSuchMethodError"},
        {"unknown constructor", [](IJavaVm& vm) { JavaObject(vm, IntentClass, 3); }, "java.lang.NoSuchMethodError"},
        {"method of another class",
         [](IJavaVm& vm) {
             // The class exists and so does the method, but on the activity, not on the intent.
             JavaObject intent(vm, IntentClass, "x");
             intent.Call("startActivity", intent);
         },
         "java.lang.NoSuchMethodError"},
        {"argument of another class",
         [](IJavaVm& vm) {
             // Object arguments are matched by their class too: setData takes a uri, and an intent
             // in its place finds no method.
             JavaObject intent(vm, IntentClass, "x");
             intent.Call<JavaObject>("setData", intent);
         },
         "java.lang.NoSuchMethodError"},
        {"unknown field", [](IJavaVm& vm) { (void)JavaClass(vm, EnginePlayerClass).GetStatic<JavaObject>("activity"); },
         "java.lang.NoSuchFieldError"},
        {"field of another type",
         [](IJavaVm& vm) { (void)JavaClass(vm, EnginePlayerClass).GetStatic<int>(CurrentActivityField); },
         "java.lang.NoSuchFieldError"},
        {"method of a null object", [](IJavaVm&) { JavaObject().Call("startActivity"); },
         "java.lang.NullPointerException"},
        {"null argument where the method needs an object",
         [](IJavaVm& vm) {
             JavaClass player(vm, EnginePlayerClass);
             // A null passes the lookup that an object of the wrong class fails, so the error is
             // the null pointer one and not a missing method.
             player.GetStatic<JavaObject>(CurrentActivityField).Call("startActivity", JavaObject());
         },
         "java.lang.NullPointerException"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        try {
            each.Call(_vm);
            ADD_FAILURE() << "no error";
        } catch (const JavaBridgeError& error) {
            EXPECT_EQ(error.ExceptionClass(), each.ExceptionClass) << error.what();
        }
        // Counted after each case, so a leak is reported under the name of the call that caused
        // it.
        EXPECT_EQ(_vm.LiveReferences(), 0u);
    }
    EXPECT_EQ(_pagesOpened, 0);
}

TEST_F(JavaBridgeTest, BridgeErrorIsARuntimeErrorWithTheJavaMessage) {
    try {
        JavaClass(_vm, UriClass).CallStatic<JavaObject>("parse", 7);
        // The handler below names only the standard base class, so callers that know nothing of
        // the bridge can still catch the error and read the Java message.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "java.lang.NoSuchMethodError: no static method 'java.lang.Object parse(int)' in class "
                     "android.net.Uri");
    }
}

TEST_F(JavaBridgeTest, ResultCallsAskForIsDiscardedAndItsReferenceReleased) {
    JavaObject intent(_vm, IntentClass, ApplicationDetailsSettingsAction);
    // The class wrapper is a temporary that ends with this statement, so the count of 2 below is
    // intent and uri.
    JavaObject uri = JavaClass(_vm, UriClass).CallStatic<JavaObject>("parse", "package:com.hush.game");
    EXPECT_EQ(_vm.LiveReferences(), 2u);
    // setData returns the intent: asked for as void, the machine lets go of that reference itself.
    intent.Call("setData", uri);
    EXPECT_EQ(_vm.LiveReferences(), 2u);
    // The result is the same intent, but it comes as a reference of its own, so the count rises to
    // 3.
    JavaObject same = intent.Call<JavaObject>("setData", uri);
    EXPECT_EQ(_vm.LiveReferences(), 3u);
    EXPECT_EQ(uri.Call<std::string>("toString"), "package:com.hush.game");
}

TEST_F(JavaBridgeTest, DisposeReleasesOnceAndAMoveHandsTheReferenceOver) {
    JavaClass uriClass(_vm, UriClass);
    JavaObject first = uriClass.CallStatic<JavaObject>("parse", "a");
    EXPECT_EQ(_vm.LiveReferences(), 2u);

    // The count stays at 2 because the move creates no reference: second takes it over and first
    // becomes null, with nothing left to release.
    JavaObject second = std::move(first);
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(_vm.LiveReferences(), 2u);
    EXPECT_EQ(second.Call<std::string>("toString"), "a");

    // Assigning over a wrapper that holds a reference releases the old one. The new "b" comes in,
    // "a" goes out, and the count is 2 again.
    second = uriClass.CallStatic<JavaObject>("parse", "b");
    EXPECT_EQ(_vm.LiveReferences(), 2u);

    uriClass.Dispose();
    // The second Dispose finds a null wrapper and does nothing. Releasing again would take the
    // count below the 1 that second still holds.
    uriClass.Dispose();
    EXPECT_TRUE(uriClass.IsNull());
    EXPECT_EQ(_vm.LiveReferences(), 1u);
    EXPECT_THROW(uriClass.CallStatic<JavaObject>("parse", "c"), JavaBridgeError);
    second.Dispose();
    EXPECT_EQ(_vm.LiveReferences(), 0u);
}

TEST_F(JavaBridgeTest, ReleasedReferenceCannotBeUsed) {
    // Uses the machine directly, without a wrapper, so the reference has to be deleted by hand and
    // the variable still holds its old value afterwards. The machine itself must notice that it is
    // no longer valid.
    const JavaReference uriClass = _vm.FindClass(UriClass);
    _vm.DeleteReference(uriClass);
    try {
        _vm.CallStaticMethod(uriClass, "parse", JavaType::Object, std::array<JavaValue, 1>{std::string("a")});
        FAIL() << "no error";
    } catch (const JavaBridgeError& error) {
        EXPECT_EQ(error.ExceptionClass(), "java.lang.IllegalStateException");
    }
    EXPECT_EQ(_vm.LiveReferences(), 0u);
}

TEST(DesktopJavaVm, ClassIsDefinedOnce) {
    DesktopJavaVm vm;
    vm.DefineClass("a.B");
    // Defining a class twice is a mistake in the set-up, so it throws a logic_error and not the
    // runtime error used for Java exceptions.
    EXPECT_THROW(vm.DefineClass("a.B"), std::logic_error);
}

}  // namespace
}  // namespace hush::platform
