#pragma once

#include <optional>

#include "engine/Container.h"
#include "platform/android/IApplicationInfo.h"
#include "platform/android/JavaBridge.h"

namespace hush {

// The bridge to the echo-cancelling recorder plugin on the app's Android side. It acts only on Android: elsewhere
// Start and Stop do nothing and GetLoudness answers 0. Nothing in the game calls it; the meter's loudness always
// comes from the capture. One app-wide instance, which keeps the plugin's class once it was first asked for.
class EchoCanceler {
public:
    using Inject = engine::Constructor<platform::IJavaVm&, platform::IApplicationInfo&>;
    EchoCanceler(platform::IJavaVm& javaVm, platform::IApplicationInfo& application)
        : _javaVm(javaVm), _application(application) {}

    platform::JavaClass& Plugin();
    void Start(int sampleRate, int bufferSize);
    [[nodiscard]] float GetLoudness();
    void Stop();

private:
    platform::IJavaVm& _javaVm;
    platform::IApplicationInfo& _application;
    std::optional<platform::JavaClass> _pluginClass;
};

}  // namespace hush
