/*
 * Builds the text form of an impression, putting the two names between quotes without escaping
 * them.
 */
#include "platform/ads/IAdsSdk.h"

#include "engine/Format.h"

namespace hush::platform {

std::string ImpressionData::ToString() const {
    return "Impression: ad unit '" + AdUnit + "', network '" + Network + "', revenue " +
           engine::Format::ToString(Revenue);
}

}  // namespace hush::platform
