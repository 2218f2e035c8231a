#pragma once

#include <string>

namespace hush {

// Where the game's analytics events go: one event, a bare name.
class IAnalyticService {
public:
    virtual ~IAnalyticService() = default;
    virtual void LogEvents(std::string message) = 0;
};

}  // namespace hush
