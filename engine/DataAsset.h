#pragma once

#include <string>

#include "engine/Authored.h"

namespace hush::engine {

// An object stored among the game's assets (content/assets/) and referenced by scenes: a factory, a scare model.
class DataAsset : public Authored {
public:
    [[nodiscard]] const std::string& AssetName() const { return _assetName; }

private:
    friend class ContentLoader;
    std::string _assetName;
};

}  // namespace hush::engine
