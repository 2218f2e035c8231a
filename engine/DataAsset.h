#pragma once

#include <filesystem>
#include <string>

#include "engine/Authored.h"

namespace hush::engine {

class DebugLog;

// What an asset may use once its fields are read.
struct AssetLoad {
    // The content folder (scenes/, templates/, assets/, sounds/ ...).
    const std::filesystem::path& ContentRoot;
    DebugLog& Log;
    // Whether what the asset makes is wanted at once (sound is being rendered); otherwise an asset may make it
    // when first asked.
    bool Eager = true;
};

// An object stored among the game's assets (content/assets/) and referenced by scenes: a factory, a scare model.
class DataAsset : public Authored {
public:
    [[nodiscard]] const std::string& AssetName() const { return _assetName; }

    // Once, when the loader has written and checked every field: an asset that makes something from them (a
    // sound file read, a sound synthesised) does it here. Throws std::exception with a message that starts
    // with the field at fault; the load then fails naming the file and the asset.
    virtual void Loaded(const AssetLoad& /*load*/) {}

private:
    friend class ContentLoader;
    std::string _assetName;
};

}  // namespace hush::engine
