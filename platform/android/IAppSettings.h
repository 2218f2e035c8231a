#pragma once

namespace hush::platform {

// The system's settings of this app. Main thread only.
class IAppSettings {
public:
    virtual ~IAppSettings() = default;

    // Opens the system's page of this app, where the player can grant or revoke its permissions by hand, over the
    // game. Returns at once; what the player does there is not reported (ask the permissions again). A system that
    // cannot open the page throws PlatformError, holding nothing afterwards.
    virtual void OpenApplicationDetails() = 0;
};

}  // namespace hush::platform
