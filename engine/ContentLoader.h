#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FieldValue.h"

namespace hush::engine {

class Engine;
class Scene;
class SceneObject;

// A content file could not be loaded; the message names the file, object, component and field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ObjectTemplate {
    std::string Name;
    std::string File;
    nlohmann::json Root;
};

// Builds scenes and instantiates templates from the JSON files under the content folder
// (scenes/, templates/, assets/), checking every value and reference against the registry.
class ContentLoader {
public:
    // How deeply objects may nest, through "children" and template copies together.
    static constexpr std::size_t MaxObjectDepth = 256;
    // How long a chain of templates and assets naming one another may be.
    static constexpr std::size_t MaxReferenceChain = 256;

    ContentLoader(Engine& engine, std::filesystem::path contentRoot);

    [[nodiscard]] const std::filesystem::path& Root() const { return _root; }

    // Registers every scenes/*.json with the scene manager under the name its "scene" key gives, parsed once for
    // every build of the run (a file changed on disk afterwards is not read again); two files
    // declaring one name, or a file that is not JSON, throw ContentError.
    void RegisterScenes();
    // Loads everything of the folder once as a load would, before anything runs: builds every registered scene
    // into a scratch copy and checks its composition (SceneManager::CheckScene), then every template and asset.
    // Throws the first ContentError; what loaded stays cached.
    void CheckAll();
    // The scenes RegisterScenes registered, in file order.
    [[nodiscard]] const std::vector<std::string>& SceneNames() const { return _sceneNames; }
    // Builds `scene`'s objects from a scene file; throws ContentError and leaves nothing built on failure.
    void BuildScene(Scene& scene, const std::filesystem::path& file);
    void BuildScene(Scene& scene, const nlohmann::json& document, const std::string& fileLabel);

    // Parsed, checked and cached on first use; throws ContentError.
    TemplateRef LoadTemplate(std::string_view name);
    std::shared_ptr<DataAsset> LoadAsset(std::string_view name);

    // Copies a template under `parent` (null: a root). `beforeWake` runs on the whole copy before any hook
    // (the container's injection); then the copy wakes if the scene is running.
    SceneObject& Instantiate(const TemplateRef& templateRef, Scene& scene, SceneObject* parent,
                             const std::function<void(SceneObject&)>& beforeWake = {});

    // Parses a file; a syntax error names the file, line and column.
    [[nodiscard]] static nlohmann::json ParseFile(const std::filesystem::path& file, const std::string& label);

    // The project's tag list and layer names (content/project.json: {"tags": [...], "layers": [...]}, the layers
    // by index). Read on first use; a content folder without the file names no tags and no layers, and then
    // accepts any tag. Throws ContentError for a damaged file.
    [[nodiscard]] bool IsKnownTag(std::string_view tag);
    // The layer of that name, or -1.
    [[nodiscard]] int NameToLayer(std::string_view name);

private:
    class BuildContext;

    struct ProjectSettings {
        bool HasTagList = false;
        std::vector<std::string> Tags;
        std::vector<std::string> Layers;
    };
    const ProjectSettings& Project();

    std::string Label(const std::filesystem::path& file) const;
    [[nodiscard]] ContentError ChainTooLong(const std::string& label, std::string_view kind,
                                            std::string_view name) const;

    Engine& _engine;
    std::filesystem::path _root;
    std::map<std::string, TemplateRef, std::less<>> _templates;
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> _assets;
    // Names being loaded right now, to report a template or asset that refers to itself.
    std::vector<std::string> _loading;
    // Objects being built right now, in every file of the load.
    std::size_t _buildDepth = 0;
    std::optional<ProjectSettings> _project;
    std::vector<std::string> _sceneNames;
};

}  // namespace hush::engine
