#include <gtest/gtest.h>

#include <string>

#include "platform/android/AndroidNames.h"
#include "platform/android/DesktopApplicationInfo.h"
#include "platform/android/DesktopEchoCancelerPlugin.h"
#include "platform/android/DesktopJavaVm.h"
#include "platform/android/JavaBridge.h"

namespace hush::platform {
namespace {

class EchoCancelerPluginTest : public ::testing::Test {
protected:
    DesktopJavaVm _vm;
    // Built on the machine above, so it comes after it and is destroyed before it. Constructing it
    // is all the set-up needed for the class to be found by name.
    DesktopEchoCancelerPlugin _plugin{_vm};
};

TEST_F(EchoCancelerPluginTest, StaticMethodsThroughTheBridge) {
    JavaClass plugin(_vm, EchoCancelerPluginClass);
    // Loudness set before recording is kept but not reported: getLoudness gives 0 until
    // startRecording, then 0.3, and 0 again after the stop.
    _plugin.SetLoudness(0.3f);
    EXPECT_EQ(plugin.CallStatic<float>("getLoudness"), 0.f);

    plugin.CallStatic("startRecording", 44100, 1024);
    EXPECT_TRUE(_plugin.IsRecording());
    EXPECT_EQ(_plugin.SampleRate(), 44100);
    EXPECT_EQ(_plugin.BufferSize(), 1024);
    EXPECT_EQ(plugin.CallStatic<float>("getLoudness"), 0.3f);

    // A second start takes the new settings.
    plugin.CallStatic("startRecording", 48000, 256);
    EXPECT_EQ(_plugin.SampleRate(), 48000);
    EXPECT_EQ(_plugin.BufferSize(), 256);

    plugin.CallStatic("stopRecording");
    EXPECT_FALSE(_plugin.IsRecording());
    EXPECT_EQ(plugin.CallStatic<float>("getLoudness"), 0.f);
    // Stopping twice is allowed and changes nothing.
    plugin.CallStatic("stopRecording");
    EXPECT_FALSE(_plugin.IsRecording());

    // The one reference left is the class held by plugin; none of the calls above added to it.
    EXPECT_EQ(_vm.LiveReferences(), 1u);
    plugin.Dispose();
    EXPECT_EQ(_vm.LiveReferences(), 0u);
}

TEST_F(EchoCancelerPluginTest, RefusesWhatItCannotRecordWith) {
    struct Case {
        int SampleRate;
        int BufferSize;
    };
    JavaClass plugin(_vm, EchoCancelerPluginClass);
    // A zero rate and a zero buffer are each refused alone, with the other value valid, and
    // negative values are refused too.
    for (const Case& each : {Case{0, 1024}, Case{44100, 0}, Case{-1, -1}}) {
        SCOPED_TRACE(std::to_string(each.SampleRate) + ", " + std::to_string(each.BufferSize));
        try {
            plugin.CallStatic("startRecording", each.SampleRate, each.BufferSize);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "started";
        } catch (const JavaBridgeError& error) {
            EXPECT_EQ(error.ExceptionClass(), "java.lang.IllegalArgumentException");
        }
        EXPECT_FALSE(_plugin.IsRecording());
    }
}

TEST_F(EchoCancelerPluginTest, MethodsAreFoundByTheirExactTypes) {
    JavaClass plugin(_vm, EchoCancelerPluginClass);
    try {
        // The float is not converted to int. The types passed form the signature that is looked
        // up, and void appears in the message because no result type was asked for.
        plugin.CallStatic("startRecording", 44100, 1024.f);
        FAIL() << "started";
    } catch (const JavaBridgeError& error) {
        EXPECT_STREQ(error.what(),
                     "java.lang.NoSuchMethodError: no static method 'void startRecording(int, float)' in class "
                     "com.vorlumen.aecplugin.EchoCancelerPlugin");
    }
    // The result type is part of the lookup as well: getLoudness gives a float, so asking for an
    // int finds no method.
    EXPECT_THROW(plugin.CallStatic<int>("getLoudness"), JavaBridgeError);
    EXPECT_THROW(plugin.CallStatic("stopRecording", 1), JavaBridgeError);
    EXPECT_FALSE(_plugin.IsRecording());
}

TEST(DesktopApplicationInfo, IsNotAndroidAndKeepsItsPackageIdentifier) {
    const DesktopApplicationInfo application("com.hush.game");
    EXPECT_FALSE(application.IsAndroid());
    EXPECT_EQ(application.PackageIdentifier(), "com.hush.game");
}

}  // namespace
}  // namespace hush::platform
