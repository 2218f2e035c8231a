#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformError.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/IEchoCancelerPlugin.h"
#include "platform/android/IPermissions.h"

namespace hush::testing {

// Permissions the test grants by hand; requests are recorded and answered only when the test says.
class ScriptedPermissions final : public platform::IPermissions {
public:
    [[nodiscard]] bool HasUserAuthorizedPermission(std::string_view permission) const override {
        return Granted.contains(permission);
    }
    void RequestUserPermission(std::string_view permission) override { Requests.emplace_back(permission); }

    // As the system answering a request.
    void Answer(std::string_view permission, bool granted) {
        if (granted) {
            Granted.emplace(permission);
        } else {
            Granted.erase(std::string(permission));
        }
        _permissionAnswered.Raise(permission, granted);
    }

    std::set<std::string, std::less<>> Granted;
    std::vector<std::string> Requests;
};

// The app's settings page as a count of its openings; with a Failure set, each opening throws it as the system's
// error.
class ScriptedAppSettings final : public platform::IAppSettings {
public:
    void OpenApplicationDetails() override {
        ++Opens;
        if (!Failure.empty()) throw platform::PlatformError(Failure);
    }

    int Opens = 0;
    std::string Failure;
};

// The echo-canceller plugin as a record of its calls, answering the loudness the test sets.
class ScriptedEchoCancelerPlugin final : public platform::IEchoCancelerPlugin {
public:
    void StartRecording(int sampleRate, int bufferSize) override {
        Calls.push_back("startRecording(" + std::to_string(sampleRate) + ", " + std::to_string(bufferSize) + ")");
    }
    [[nodiscard]] float GetLoudness() override {
        Calls.emplace_back("getLoudness()");
        return Loudness;
    }
    void StopRecording() override { Calls.emplace_back("stopRecording()"); }

    float Loudness = 0.f;
    std::vector<std::string> Calls;
};

}  // namespace hush::testing
