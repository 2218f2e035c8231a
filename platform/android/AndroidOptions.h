#pragma once

#include <string>

#include "platform/android/PermissionMode.h"

namespace hush::platform {

// How the desktop stands in for the phone's operating system in one run.
struct AndroidOptions {
    PermissionMode Permission = PermissionMode::Granted;
    // The app's package identifier: a setting of the build, never written into game code.
    std::string PackageIdentifier = "com.hush.game";
    // The app's name, as the system's dialog and settings page show it.
    std::string ApplicationLabel = "Hush";
};

}  // namespace hush::platform
