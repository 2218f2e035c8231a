#pragma once

#include "engine/IInstaller.h"

namespace hush {

// The app-wide container's installer: the scene loader, then the analytics and ads services, which are made at
// once when the container starts and live for the whole run.
class ServicesInstaller final : public engine::IInstaller {
public:
    void InstallBindings(engine::Container& container) override;

private:
    void RegisterServices(engine::Container& container);
    void BindGameSceneLoader(engine::Container& container);
    void BindLogEventsService(engine::Container& container);
    void BindAdsService(engine::Container& container);
};

}  // namespace hush
