/*
 * Turns the JSON files under the content root into scene objects, templates and data assets.
 * Objects are built in two passes: Build creates the tree and its components and queues their
 * field writes, then Resolve performs the writes, so a field may refer to an object that comes
 * later in the same file. Templates and assets load when first asked for, are tried out in a
 * scratch scene, and are then kept by name. While they load, their names stand in one shared list,
 * which stops loops and overlong chains. Content mistakes are thrown as ContentError with the file
 * and the place.
 */
#include "engine/ContentLoader.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/JsonReader.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/PictureLibrary.h"

namespace hush::engine {

namespace {

// A field write waiting for every object of the file to exist, so references can resolve.
struct PendingFields {
    Authored* Target;
    const AuthoredType* Type;
    // Points into the parsed document and is no copy, so that document must stay alive and
    // unchanged until Resolve has run.
    const nlohmann::json* Entry;
    std::string Where;
};

// Build refuses an object entry with a key outside this list, so a new key has to be added here as
// well as read in Build or ApplyPlacement.
const std::set<std::string, std::less<>> ObjectKeys = {
    "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template"};
// Keys of an entry that are not fields: a component's type and enabled flag; an asset's type.
const std::set<std::string, std::less<>> ComponentKeys = {"type", "enabled"};
const std::set<std::string, std::less<>> AssetKeys = {"type"};

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// Counts one level of a recursion for as long as it lasts.
class DepthGuard {
public:
    // The counter belongs to the loader and is reached by reference, so nested contexts and
    // templates loaded in the middle of a build add to the same depth. The destructor takes the
    // level off again when Build throws, too, so a failed build does not use up depth for the next
    // one.
    explicit DepthGuard(std::size_t& depth) : _depth(depth) { ++_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    ~DepthGuard() { --_depth; }

private:
    std::size_t& _depth;
};

// Writes the entry's keys one by one in the order the document gives them; fields the entry leaves
// out are not touched. Validation waits until the loop is over, so a rule that compares two fields
// sees both new values whatever their order in the file.
void WriteFields(const PendingFields& pending, const FieldContext& context, const std::string& file,
                 const std::set<std::string, std::less<>>& structuralKeys = ComponentKeys) {
    for (const auto& [key, value] : pending.Entry->items()) {
        if (structuralKeys.contains(key)) continue;
        const FieldInfo* field = pending.Type->FindField(key);
        if (!field) {
            throw ContentError(file + ": " + pending.Where + ": unknown field " + Quote(key) + " (" +
                               pending.Type->Name() + " has no such field)");
        }
        try {
            field->Write(*pending.Target, value, context);
        } catch (const ContentError&) {
            // A ContentError already carries its own file and place, so it goes on unchanged.
            // Other errors get the prefix below and are worded to read on after the field's name.
            throw;
        } catch (const std::exception& error) {
            throw ContentError(file + ": " + pending.Where + ": field " + Quote(key) + " " + error.what());
        }
    }
    try {
        pending.Type->ValidateAll(*pending.Target);
    } catch (const std::exception& error) {
        throw ContentError(file + ": " + pending.Where + ": " + error.what());
    }
}

}  // namespace

// Builds the objects of one file, or of one template copy, and answers the lookups their fields
// make while being written. Ids belong to one context, so two copies of a template can hold the
// same ids without clashing, and neither sees the ids of the file that copies it.
class ContentLoader::BuildContext final : public FieldContext {
public:
    BuildContext(ContentLoader& loader, Scene& scene, std::string file)
        : _loader(loader), _scene(scene), _file(std::move(file)) {}

    // Returns null for an id this context has not registered. The answer is complete only after
    // the whole tree is built, which is why nothing is looked up during Build itself.
    [[nodiscard]] SceneObject* FindObject(std::string_view id) const override {
        const auto found = _ids.find(id);
        return found == _ids.end() ? nullptr : found->second;
    }
    [[nodiscard]] TemplateRef FindTemplate(std::string_view name) const override {
        try {
            // May read and check another file right here, in the middle of a field write, if the
            // template has not been used before. A failure is worded again as a field error, so
            // the message tells which reference led to the broken file.
            return _loader.LoadTemplate(name);
        } catch (const ContentError& error) {
            ThrowFieldError("references template " + Quote(name) + ", which could not be loaded: " + error.what());
        }
    }
    [[nodiscard]] std::shared_ptr<DataAsset> FindAsset(std::string_view name) const override {
        try {
            return _loader.LoadAsset(name);
        } catch (const ContentError& error) {
            ThrowFieldError("references asset " + Quote(name) + ", which could not be loaded: " + error.what());
        }
    }
    [[nodiscard]] PictureLibrary* Pictures() const override { return &_loader._engine.Pictures(); }
    [[nodiscard]] MeshLibrary* Meshes() const override { return &_loader._engine.Meshes(); }
    [[nodiscard]] std::string IdOf(const SceneObject& object) const override {
        // The map runs from id to object, so the reverse lookup walks all of it. An object without
        // an id is named by its path instead.
        for (const auto& [id, each] : _ids) {
            if (each == &object) return id;
        }
        return object.Path();
    }

    // Builds one object entry and its subtree; field writes are queued in `_pending`.
    SceneObject& Build(const nlohmann::json& entry, SceneObject* parent, bool dormant);
    // Call once, after the last Build of this context. Writes run in the order they were queued,
    // so an object's components come before those of its children. Templates loaded on the way use
    // contexts of their own, so this list does not grow while it is being walked.
    void Resolve() {
        for (const PendingFields& pending : _pending) WriteFields(pending, *this, _file);
    }

private:
    [[noreturn]] void Fail(std::string_view where, const std::string& message) const {
        throw ContentError(_file + ": " + std::string(where) + ": " + message);
    }
    void ApplyPlacement(SceneObject& object, const nlohmann::json& entry, const std::string& where) const;

    ContentLoader& _loader;
    Scene& _scene;
    std::string _file;
    std::map<std::string, SceneObject*, std::less<>> _ids;
    std::vector<PendingFields> _pending;
    // Templates copied in keep their own contexts alive until the fields are resolved.
    std::vector<std::unique_ptr<BuildContext>> _nested;
};

// Applies just the keys that are present. On a template copy this makes the entry an override:
// with a template root at position 1, 2, 3 and an entry that gives only "name", the copy is
// renamed and stays at 1, 2, 3. Position, rotation and scale are local, so they count from the
// parent.
void ContentLoader::BuildContext::ApplyPlacement(SceneObject& object, const nlohmann::json& entry,
                                                 const std::string& where) const {
    const FieldContext& context = *this;
    auto vector = [&](const char* key) {
        try {
            return FieldTraits<glm::vec3>::FromJson(entry.at(key), context);
        } catch (const std::exception& error) {
            Fail(where, std::string("key ") + Quote(key) + " " + error.what());
        }
    };
    if (entry.contains("name")) {
        if (!entry["name"].is_string()) Fail(where, "key 'name' expects a string, got " + DescribeJson(entry["name"]));
        object.SetName(entry["name"].get<std::string>());
    }
    if (entry.contains("tag")) {
        if (!entry["tag"].is_string()) Fail(where, "key 'tag' expects a string, got " + DescribeJson(entry["tag"]));
        const std::string tag = entry["tag"].get<std::string>();
        if (!_loader.IsKnownTag(tag)) {
            Fail(where, "key 'tag' is " + Quote(tag) + ", which is not a tag of the project (content/project.json)");
        }
        object.SetTag(tag);
    }
    if (entry.contains("layer")) {
        const auto& layer = entry["layer"];
        if (layer.is_string()) {
            // A name becomes its index in the project's layer list; a negative index means the
            // project has no such name. Whole numbers take the other branch and need no name in
            // the list.
            const int index = _loader.NameToLayer(layer.get<std::string>());
            if (index < 0) {
                Fail(where, "key 'layer' is " + Quote(layer.get<std::string>()) +
                                ", which is not a layer of the project (content/project.json)");
            }
            object.SetLayer(index);
        } else {
            // The range is tested on the wide type before narrowing to int. Tested after
            // narrowing, 4294967297 would typically have become 1 and passed as a valid layer.
            if (!layer.is_number_integer() || layer.get<long long>() < 0 || layer.get<long long>() > 31)
                Fail(where,
                     "key 'layer' expects a layer name or a whole number from 0 to 31, got " + DescribeJson(layer));
            object.SetLayer(layer.get<int>());
        }
    }
    if (entry.contains("active")) {
        if (!entry["active"].is_boolean()) Fail(where, "key 'active' expects true or false");
        object.SetActive(entry["active"].get<bool>());
    }
    if (entry.contains("position")) object.GetTransform().SetLocalPosition(vector("position"));
    if (entry.contains("rotation")) object.GetTransform().SetLocalEulerAngles(vector("rotation"));
    if (entry.contains("scale")) object.GetTransform().SetLocalScale(vector("scale"));
}

// Creates the object (or copies a template in its place), then applies placement, registers the
// id, adds components and goes on to the children. Component fields of this file are only queued,
// so the caller has to call Resolve afterwards. A throw leaves the objects made so far in the
// scene; Instantiate takes them out itself.
SceneObject& ContentLoader::BuildContext::Build(const nlohmann::json& entry, SceneObject* parent, bool dormant) {
    // The level is counted before it is compared, so exactly MaxObjectDepth levels pass. A
    // template copy costs one more level than a plain object: for an entry at level 3, the
    // template's root is level 4 and that root's child level 5.
    const DepthGuard depth(_loader._buildDepth);
    // Worked out with type checks before the entry is known to be an object, because the depth and
    // type errors below need a name to report.
    const std::string provisional = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                                        ? entry["name"].get<std::string>()
                                        : std::string("(unnamed)");
    std::string where = "object " + Quote(provisional);
    // Checked before going deeper, so no content can take the stack (children and template copies together).
    if (_loader._buildDepth > MaxObjectDepth)
        Fail(where, "is nested deeper than " + std::to_string(MaxObjectDepth) +
                        " levels of objects (children and template copies counted together)");
    if (!entry.is_object()) Fail(where, "expects a JSON object, got " + DescribeJson(entry));
    for (const auto& [key, value] : entry.items()) {
        if (!ObjectKeys.contains(key)) Fail(where, "unknown key " + Quote(key));
    }

    SceneObject* built = nullptr;
    if (entry.contains("template")) {
        if (!entry["template"].is_string()) Fail(where, "key 'template' expects a template name");
        TemplateRef copied;
        try {
            copied = _loader.LoadTemplate(entry["template"].get<std::string>());
        } catch (const ContentError& error) {
            Fail(where, std::string("key 'template' could not be loaded: ") + error.what());
        }
        // A copied template resolves its references among its own objects.
        auto& nested = _nested.emplace_back(std::make_unique<BuildContext>(_loader, _scene, copied.Template->File));
        // The template's root takes the place of this entry: it gets the same parent and the same
        // dormant flag, and no wrapper object is made around it. Its fields are resolved at once,
        // before the entry's own placement keys are applied.
        built = &nested->Build(copied.Template->Root, parent, dormant);
        nested->Resolve();
        if (entry.contains("components") || entry.contains("children"))
            Fail(where,
                 "a template copy takes only placement keys (name, tag, layer, active, position, rotation, scale)");
    } else {
        built = dormant ? &_scene.CreateDormantObject(provisional, parent) : &_scene.CreateObject(provisional, parent);
    }
    SceneObject& object = *built;
    // Must follow the copy so that the entry's values win over the template's. The name can change
    // here, so the error prefix is built again right after: an entry holding just "template" was
    // '(unnamed)' up to this point and has the template's name from now on.
    ApplyPlacement(object, entry, where);
    where = "object " + Quote(object.Name());

    if (entry.contains("id")) {
        if (!entry["id"].is_string()) Fail(where, "key 'id' expects a string");
        const std::string id = entry["id"].get<std::string>();
        // On a template copy this id goes to the copied root, and is the way the surrounding file
        // can refer to it. emplace keeps the first owner of an id and reports the second, which
        // ends the build.
        if (!_ids.emplace(id, &object).second) Fail(where, "repeats id " + Quote(id));
    }

    if (entry.contains("components")) {
        const auto& components = entry["components"];
        if (!components.is_array()) Fail(where, "key 'components' expects a list");
        const ComponentRegistry& registry = _loader._engine.Components();
        std::vector<const ComponentType*> types;
        for (const auto& component : components) {
            if (!component.is_object() || !component.contains("type") || !component["type"].is_string())
                Fail(where, "every component needs a \"type\" string, got " + DescribeJson(component));
            const std::string typeName = component["type"].get<std::string>();
            const ComponentType* type = registry.Find(typeName);
            if (!type) Fail(where, "component " + typeName + ": unknown component type " + Quote(typeName));
            // Whoever looks a type up on the object finds the first; a second would be silently left out.
            if (!type->AllowsMultiple() && std::find(types.begin(), types.end(), type) != types.end())
                Fail(where, "component " + typeName + " is given twice; an object holds one component of this type");
            types.push_back(type);
            // The component is added now although its fields are still unset, so that it exists
            // when other objects' references are resolved.
            Component& added = type->AddTo(object);
            if (component.contains("enabled")) {
                if (!component["enabled"].is_boolean())
                    Fail(where + ", component " + typeName, "key 'enabled' expects true or false");
                added.SetEnabled(component["enabled"].get<bool>());
            }
            // The place is stored as finished text because the write happens later, when the path
            // through the tree that led here is gone.
            _pending.push_back({&added, type, &component, where + ", component " + typeName});
        }
    }
    if (entry.contains("children")) {
        const auto& children = entry["children"];
        if (!children.is_array()) Fail(where, "key 'children' expects a list");
        // Only the top object of a tree is created with the dormant flag; children are attached
        // below it as ordinary objects, and Instantiate later wakes the top one alone.
        for (const auto& child : children) Build(child, &object, false);
    }
    return object;
}

// Builds the error and leaves the throwing to the caller. Reading the front needs a non-empty
// _loading; both callers come here only when the list has reached MaxReferenceChain. The front is
// the template or asset whose loading began the chain.
ContentError ContentLoader::ChainTooLong(const std::string& label, std::string_view kind, std::string_view name) const {
    return ContentError(label + ": " + std::string(kind) + " " + Quote(name) +
                        " is reached through a chain of more than " + std::to_string(MaxReferenceChain) +
                        " templates and assets (starting at " + Quote(_loading.front()) + ")");
}

ContentLoader::ContentLoader(Engine& engine, std::filesystem::path contentRoot)
    : _engine(engine), _root(std::move(contentRoot)) {}

// Relative to the parent of the content root, so the folder's own name stays in the message: with
// the root /game/content, the file /game/content/scenes/a.json is shown as content/scenes/a.json.
// If no relative path can be found, the path is shown as given.
std::string ContentLoader::Label(const std::filesystem::path& file) const {
    std::error_code error;
    const auto relative = std::filesystem::relative(file, _root.parent_path(), error);
    return error || relative.empty() ? file.string() : relative.string();
}

nlohmann::json ContentLoader::ParseFile(const std::filesystem::path& file, const std::string& label) {
    // A folder, a pipe or a device in a file's place would read as nothing or never end.
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // A missing file gets past this test on purpose of the exists check and is reported by the
    // failed open below.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ContentError(label + ": cannot be read (it is not a regular file)");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(label + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return ParseJson(buffer.str());
    } catch (const JsonError& fault) {
        throw ContentError(label + ":" + fault.what());
    }
}

namespace {

// Tags every project has, whatever its own list says.
const std::set<std::string, std::less<>> BuiltInTags = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                                        "MainCamera", "Player",  "GameController"};

// A missing key gives an empty list. Empty names and repeats are kept in place, because for layers
// the position in the list is the layer's number.
std::vector<std::string> StringList(const nlohmann::json& document, const char* key, const std::string& label) {
    std::vector<std::string> names;
    if (!document.contains(key)) return names;
    const auto& list = document[key];
    if (!list.is_array()) throw ContentError(label + ": key " + Quote(key) + " expects a list of names");
    for (const auto& name : list) {
        if (!name.is_string()) throw ContentError(label + ": key " + Quote(key) + " holds " + DescribeJson(name));
        names.push_back(name.get<std::string>());
    }
    return names;
}

}  // namespace

// Read on first use and kept. The result is stored only after the whole file has passed, so a
// broken file throws again on the next call and no half-filled settings are left behind. Without a
// file, the project has no tag list and no named layers.
const ContentLoader::ProjectSettings& ContentLoader::Project() {
    if (_project) return *_project;
    ProjectSettings project;
    const auto file = _root / "project.json";
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        const std::string label = Label(file);
        const nlohmann::json document = ParseFile(file, label);
        if (!document.is_object()) throw ContentError(label + ": expects an object with \"tags\" and \"layers\"");
        project.HasTagList = document.contains("tags");
        project.Tags = StringList(document, "tags", label);
        project.Layers = StringList(document, "layers", label);
        if (project.Layers.size() > 32) throw ContentError(label + ": at most 32 layers");
    }
    _project = std::move(project);
    return *_project;
}

// A missing "tags" key and an empty list differ: without the key every tag is accepted, while with
// "tags": [] only the built-in ones are. HasTagList keeps the two cases apart.
bool ContentLoader::IsKnownTag(std::string_view tag) {
    const ProjectSettings& project = Project();
    if (!project.HasTagList || BuiltInTags.contains(tag)) return true;
    return std::find(project.Tags.begin(), project.Tags.end(), tag) != project.Tags.end();
}

// Returns the position in the list, or -1. With the layers ["Default", "", "Water"], "Water" gives
// 2 and "" gives -1, since an empty name only holds a place. If a name is listed twice, the first
// position counts.
int ContentLoader::NameToLayer(std::string_view name) {
    const ProjectSettings& project = Project();
    for (std::size_t i = 0; i < project.Layers.size(); ++i) {
        if (!project.Layers[i].empty() && project.Layers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// The .json files of one folder of the content, in name order; none when the folder does not exist.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // A directory iterator promises no order. Sorting makes the registration order, and which of
    // several broken files is reported first, the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

void ContentLoader::RegisterScenes() {
    std::map<std::string, std::string, std::less<>> declaredBy;
    for (const auto& file : JsonFiles(_root / "scenes")) {
        const std::string label = Label(file);
        // Parsed once: the check before the first frame and every load of the scene build from this document
        // (a scene file, like a template or an asset, is read once a run).
        const auto document = std::make_shared<const nlohmann::json>(ParseFile(file, label));
        // The file name without its extension is the default: scenes/menu.json is scene 'menu'
        // unless its "scene" key gives another name.
        std::string name = file.stem().string();
        if (document->is_object() && document->contains("scene")) {
            if (!(*document)["scene"].is_string())
                throw ContentError(label + ": key 'scene' expects the scene's name, got " +
                                   DescribeJson((*document)["scene"]));
            name = (*document)["scene"].get<std::string>();
        }
        // Scenes are loaded by name: a second file of the same name would silently take the first one's place.
        if (const auto found = declaredBy.find(name); found != declaredBy.end())
            throw ContentError(label + ": declares scene " + Quote(name) + ", which " + found->second +
                               " declares too; scene names must be unique");
        declaredBy.emplace(name, label);
        // The stored function shares ownership of the document, so the JSON outlives this loop,
        // but it holds the loader by plain pointer: the loader must still exist whenever a scene
        // is built. The contents apart from the name are first examined in BuildScene.
        _engine.Scenes().Register(
            name, [this, document, label](Scene& scene) { BuildScene(scene, *document, label); }, label);
        _sceneNames.push_back(name);
    }
}

// Run after RegisterScenes, which fills the list of names walked here. The two folder loops also
// reach templates and assets that no scene uses; those already loaded come straight from the
// cache, and the rest stay cached for later.
void ContentLoader::CheckAll() {
    for (const std::string& name : _sceneNames) _engine.Scenes().CheckScene(name);
    for (const auto& file : JsonFiles(_root / "templates")) (void)LoadTemplate(file.stem().string());
    for (const auto& file : JsonFiles(_root / "assets")) (void)LoadAsset(file.stem().string());
}

void ContentLoader::BuildScene(Scene& scene, const std::filesystem::path& file) {
    const std::string label = Label(file);
    // The parsed document is a temporary that lives until this call returns. That is long enough,
    // because the other overload resolves its queued fields before it returns.
    BuildScene(scene, ParseFile(file, label), label);
}

namespace {

// A scene file's "render": {"fog", "fogColor", "fogDensity", "ambientLight"}, each optional.
SceneRenderSettings ReadRenderSettings(const nlohmann::json& render, const FieldContext& context,
                                       const std::string& file) {
    const std::string where = file + ": key 'render'";
    if (!render.is_object())
        throw ContentError(where +
                           " expects an object with \"fog\", \"fogColor\", \"fogDensity\", \"ambientLight\", got " +
                           DescribeJson(render));
    // Starts from the defaults, so a key that is left out keeps its default value.
    SceneRenderSettings settings;
    for (const auto& [key, value] : render.items()) {
        if (key != "fog" && key != "fogColor" && key != "fogDensity" && key != "ambientLight")
            throw ContentError(where + ": unknown key " + Quote(key) + " (fog, fogColor, fogDensity, ambientLight)");
        try {
            if (key == "fog") settings.Fog = FieldTraits<bool>::FromJson(value, context);
            if (key == "fogColor") settings.FogColor = FieldTraits<Color>::FromJson(value, context);
            if (key == "ambientLight") settings.AmbientLight = FieldTraits<Color>::FromJson(value, context);
            if (key == "fogDensity") {
                // Both ends are allowed: 0 and 1 pass, 1.5 does not. The range error is thrown
                // inside the try so that the handler can put the file and the key in front of it.
                const float density = FieldTraits<float>::FromJson(value, context);
                // Exponential fog: 1 already hides everything past a few metres.
                if (density < 0.f || density > 1.f) ThrowFieldError("is " + value.dump() + ", must be from 0 to 1");
                settings.FogDensity = density;
            }
        } catch (const std::exception& error) {
            throw ContentError(where + ": key " + Quote(key) + " " + error.what());
        }
    }
    return settings;
}

}  // namespace

void ContentLoader::BuildScene(Scene& scene, const nlohmann::json& document, const std::string& fileLabel) {
    if (!document.is_object()) throw ContentError(fileLabel + ": a scene file is a JSON object");
    for (const auto& [key, value] : document.items()) {
        if (key != "scene" && key != "objects" && key != "render")
            throw ContentError(fileLabel + ": unknown key " + Quote(key));
    }
    if (!document.contains("objects") || !document["objects"].is_array())
        throw ContentError(fileLabel + ": key 'objects' must be a list of objects");
    // One context serves all top-level entries, so ids must be unique across the whole scene file
    // and not just within one tree.
    BuildContext context(*this, scene, fileLabel);
    // Set even when the file has no "render" key, so the scene then gets the default settings
    // explicitly.
    scene.SetRenderAtLoad(document.contains("render") ? ReadRenderSettings(document["render"], context, fileLabel)
                                                      : SceneRenderSettings{});
    for (const auto& entry : document["objects"]) context.Build(entry, nullptr, false);
    context.Resolve();
}

// Returns the cached template, or reads, checks and caches it. A failure caches nothing, so the
// next request reads the file again.
TemplateRef ContentLoader::LoadTemplate(std::string_view name) {
    if (const auto found = _templates.find(name); found != _templates.end()) return found->second;
    const auto file = _root / "templates" / (std::string(name) + ".json");
    const std::string label = Label(file);
    // Names on this list are still being checked. If A copies B and B copies A, the list holds A
    // and B when A is asked for again, and the loop ends here instead of recursing on.
    if (std::find(_loading.begin(), _loading.end(), std::string(name)) != _loading.end())
        throw ContentError(label + ": template " + Quote(name) + " contains itself");
    // Counts only loads in progress: a template already in the cache has returned above and adds
    // nothing to the chain.
    if (_loading.size() >= MaxReferenceChain) throw ChainTooLong(label, "template", name);
    if (!std::filesystem::is_regular_file(file)) throw ContentError(label + ": template " + Quote(name) + " not found");
    nlohmann::json document = ParseFile(file, label);
    if (!document.is_object() || !document.contains("root") || !document["root"].is_object())
        throw ContentError(label + ": a template file is {\"root\": {object}}");

    // The root is copied out of the document into a shared object, so it outlives the local JSON.
    // Queued field writes of later copies point into it.
    auto parsed = std::make_shared<ObjectTemplate>(ObjectTemplate{std::string(name), label, document["root"]});
    TemplateRef templateRef{std::string(name), parsed};
    // Check the whole template once by building it into a scratch scene that never runs.
    _loading.emplace_back(name);
    // Resolving is part of the check: it loads the templates and assets this one refers to while
    // its name is still on the list, which is how loops through fields are found as well as loops
    // through copies.
    try {
        Scene scratch(_engine, "(template check)", nullptr);
        BuildContext context(*this, scratch, label);
        context.Build(parsed->Root, nullptr, true);
        context.Resolve();
    } catch (...) {
        // The name has to leave the list on failure too; otherwise the next request for this
        // template would be reported as containing itself.
        _loading.pop_back();
        throw;
    }
    _loading.pop_back();
    // Cached only after the check. An earlier entry would let a template that copies itself be
    // found in the cache, and the loop test would never see it.
    _templates.emplace(std::string(name), templateRef);
    return templateRef;
}

// Follows the same steps as LoadTemplate, but an asset is a single object, so its fields are
// written directly with no queue. The scratch scene only serves the context, which has no ids
// here: a lookup of an object by id gives null.
std::shared_ptr<DataAsset> ContentLoader::LoadAsset(std::string_view name) {
    if (const auto found = _assets.find(name); found != _assets.end()) return found->second;
    const auto file = _root / "assets" / (std::string(name) + ".json");
    const std::string label = Label(file);
    if (std::find(_loading.begin(), _loading.end(), std::string(name)) != _loading.end())
        throw ContentError(label + ": asset " + Quote(name) + " refers to itself");
    if (_loading.size() >= MaxReferenceChain) throw ChainTooLong(label, "asset", name);
    if (!std::filesystem::is_regular_file(file)) throw ContentError(label + ": asset " + Quote(name) + " not found");
    const nlohmann::json document = ParseFile(file, label);
    if (!document.is_object() || !document.contains("type") || !document["type"].is_string())
        throw ContentError(label + ": an asset file is {\"type\": \"AssetType\", fields...}");
    const std::string typeName = document["type"].get<std::string>();
    const AssetType* type = _engine.Components().FindAsset(typeName);
    if (!type) throw ContentError(label + ": unknown asset type " + Quote(typeName));

    std::shared_ptr<DataAsset> asset = type->Create();
    asset->_assetName = std::string(name);
    _loading.emplace_back(name);
    try {
        Scene scratch(_engine, "(asset check)", nullptr);
        BuildContext context(*this, scratch, label);
        // AssetKeys is passed because the default set would also skip "enabled", which for an
        // asset is a field name like any other.
        WriteFields({asset.get(), type, &document, "asset " + Quote(name)}, context, label, AssetKeys);
        try {
            // Runs after the fields are written and validated, so the asset can rely on them. A
            // throw here also keeps the asset out of the cache.
            asset->Loaded({_root, _engine.Log(), _engine.Audio().IsRendering()});
        } catch (const std::exception& error) {
            throw ContentError(label + ": asset " + Quote(name) + ": " + error.what());
        }
    } catch (...) {
        _loading.pop_back();
        throw;
    }
    _loading.pop_back();
    // The cache and every caller share this one instance, so a change made to it through one
    // reference is seen through all the others.
    _assets.emplace(std::string(name), asset);
    return asset;
}

// The order matters: the tree is built dormant and its fields are written, then beforeWake gets
// the finished but still sleeping root, and only then is it woken. Whatever must be in place
// before the first hook belongs in beforeWake, which may be empty.
SceneObject& ContentLoader::Instantiate(const TemplateRef& templateRef, Scene& scene, SceneObject* parent,
                                        const std::function<void(SceneObject&)>& beforeWake) {
    if (!templateRef) throw ContentError("instantiate: empty template reference");
    BuildContext context(*this, scene, templateRef.Template->File);
    // Has to be the live list of the parent's children or the scene's roots, as the cleanup below
    // watches it shrink. With 3 siblings before and a failed copy as the fourth, one discard from
    // the back returns it to 3; if the build failed before creating anything, nothing is
    // discarded.
    const auto& siblings = parent ? parent->Children() : scene.Roots();
    const std::size_t before = siblings.size();
    SceneObject* root = nullptr;
    try {
        root = &context.Build(templateRef.Template->Root, parent, true);
        context.Resolve();
    } catch (...) {
        // Nothing of a failed copy stays behind; it never woke, so no hook runs.
        while (siblings.size() > before) scene.DiscardDormant(*siblings.back());
        throw;
    }
    if (beforeWake) beforeWake(*root);
    scene.Wake(*root);
    return *root;
}

}  // namespace hush::engine
