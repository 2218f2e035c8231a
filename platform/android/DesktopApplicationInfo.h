#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/Container.h"
#include "platform/android/IApplicationInfo.h"

namespace hush::platform {

// A desktop build: not Android, with the package identifier the build was given.
class DesktopApplicationInfo final : public IApplicationInfo {
public:
    using Interfaces = engine::Implements<IApplicationInfo>;

    explicit DesktopApplicationInfo(std::string packageIdentifier) : _packageIdentifier(std::move(packageIdentifier)) {}

    [[nodiscard]] bool IsAndroid() const override { return false; }
    [[nodiscard]] std::string_view PackageIdentifier() const override { return _packageIdentifier; }

private:
    std::string _packageIdentifier;
};

}  // namespace hush::platform
