/*
 * Maps each dependency-check status to a string literal, which lives as long as the program, so
 * callers may keep the pointer and must not free it.
 */
#include "platform/analytics/IAnalyticsSdk.h"

namespace hush::platform {

const char* DependencyStatusName(DependencyStatus status) {
    // Without a default label, compilers that check enum switches can warn when a new status has
    // no case.
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators (0 to 7), such as a cast 8; flowing off the
    // end here would be undefined behaviour.
    return "UnavailableOther";
}

}  // namespace hush::platform
