#pragma once

#include <string_view>

namespace hush::platform {

// What the game may ask about the build it runs in.
class IApplicationInfo {
public:
    virtual ~IApplicationInfo() = default;

    // True only in a phone build; code that reaches Android classes through the Java bridge checks it first.
    [[nodiscard]] virtual bool IsAndroid() const = 0;
    // The app's package identifier ("com.hush.game").
    [[nodiscard]] virtual std::string_view PackageIdentifier() const = 0;
};

}  // namespace hush::platform
