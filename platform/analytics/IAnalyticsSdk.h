#pragma once

#include <string_view>

#include "engine/Task.h"

namespace hush::platform {

// The outcome of the analytics SDK's dependency check on this device.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

[[nodiscard]] const char* DependencyStatusName(DependencyStatus status);

// The SDK's app object; asking the SDK for it creates it on first use.
class AnalyticsApp {
public:
    virtual ~AnalyticsApp() = default;
    [[nodiscard]] virtual std::string_view Name() const = 0;
};

// What the game needs of an analytics SDK.
class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;

    // Checks (and where it can, fixes) the SDK's dependencies. The task completes off the caller's turn of the
    // loop; a check that cannot even start throws from this call.
    [[nodiscard]] virtual engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual AnalyticsApp& DefaultInstance() = 0;
    // Sends one event, a bare name.
    virtual void LogEvent(std::string_view name) = 0;
};

}  // namespace hush::platform
