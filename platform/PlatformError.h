#pragma once

#include <stdexcept>

namespace hush::platform {

// A call into the phone's system or into a vendor's plugin failed. On a phone the message starts with the class of
// the Java exception the call threw ("android.content.ActivityNotFoundException: No Activity found to handle ...").
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hush::platform
