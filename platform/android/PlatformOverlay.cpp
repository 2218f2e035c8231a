/*
 * Keeps a full-screen tree of UI objects in whichever scene is active for as long as it is wanted.
 * The wish to be shown is kept apart from the tree: Show and Hide set the flag, and EnsureBuilt,
 * run by Show, after a scene load and at the start of a frame, builds the tree when the active
 * scene has none. The builder callback fills each new root through AddPanel, AddLabel and
 * AddButton, so it must be able to run more than once.
 */
#include "platform/android/PlatformOverlay.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace hush::platform {

namespace {

engine::RectTransform& Place(engine::SceneObject& object, glm::vec2 size, glm::vec2 centre) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SizeDelta = size;
    rect.AnchoredPosition = centre;
    return rect;
}

engine::Color ButtonColor() { return {0.26f, 0.52f, 0.96f, 1.f}; }

}  // namespace

PlatformOverlay::PlatformOverlay(engine::Engine& engine, std::string rootName, int sortOrder, engine::Color backdrop,
                                 Builder build)
    : _engine(engine),
      _rootName(std::move(rootName)),
      _sortOrder(sortOrder),
      _backdrop(backdrop),
      _build(std::move(build)),
      _sceneLoaded(engine.Scenes().SceneLoaded.Subscribe([this](engine::Scene&) { EnsureBuilt(); })),
      _frameBegun(engine.FrameBegun.Subscribe([this] { EnsureBuilt(); })) {}

// The objects belong to the scene, so they would stay in it if the overlay went without removing
// them.
PlatformOverlay::~PlatformOverlay() { Hide(); }

void PlatformOverlay::Show() {
    if (_shown) return;
    _shown = true;
    EnsureBuilt();
}

void PlatformOverlay::Hide() {
    // Cleared first, so that an EnsureBuilt from a later event does not bring the tree back.
    _shown = false;
    // Dropped during a click is fine: the event keeps the running callback until its raise has ended.
    _clicks.clear();
    engine::SceneObject* root = _root.Get();
    _root = {};
    if (!root) return;
    root->SetActive(false);
    root->GetScene().Destroy(*root);
}

engine::SceneObject* PlatformOverlay::Root() const {
    engine::SceneObject* root = _root.Get();
    // The handle can still yield an object that is already destroyed; that counts as no root, so
    // EnsureBuilt builds a new one.
    return root && !root->IsDestroyed() ? root : nullptr;
}

void PlatformOverlay::EnsureBuilt() {
    if (!_shown) return;
    engine::Scene* scene = _engine.ActiveScene();
    // Without a scene the flag stays set, and a later scene load or frame builds the tree.
    if (!scene) return;
    // A live root in another scene does not count: shown in scene A, the overlay is built again
    // once B is active.
    if (const engine::SceneObject* root = Root(); root && &root->GetScene() == scene) return;
    // These subscriptions belong to the previous tree's buttons; kept, they would pile up with
    // each rebuild.
    _clicks.clear();
    engine::SceneObject& root = scene->CreateObject(_rootName);
    auto& rect = root.AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the root over its whole parent area.
    rect.AnchorMin = {0.f, 0.f};
    rect.AnchorMax = {1.f, 1.f};
    rect.SizeDelta = {0.f, 0.f};
    rect.SortOrder = _sortOrder;
    root.AddComponent<engine::Image>().Color = _backdrop;
    _root = root.GetHandle();
    _build(*this, root);
}

engine::SceneObject& PlatformOverlay::AddPanel(engine::SceneObject& parent, std::string name, glm::vec2 size,
                                               glm::vec2 centre, engine::Color color) {
    engine::SceneObject& panel = parent.GetScene().CreateObject(std::move(name), &parent);
    Place(panel, size, centre);
    panel.AddComponent<engine::Image>().Color = color;
    return panel;
}

engine::Text& PlatformOverlay::AddLabel(engine::SceneObject& parent, std::string name, std::string text, glm::vec2 size,
                                        glm::vec2 centre, int fontSize) {
    engine::SceneObject& object = parent.GetScene().CreateObject(std::move(name), &parent);
    Place(object, size, centre);
    auto& label = object.AddComponent<engine::Text>();
    label.SetText(std::move(text));
    label.FontSize = fontSize;
    label.Color = engine::Color::Black();
    return label;
}

engine::Button& PlatformOverlay::AddButton(engine::SceneObject& parent, std::string name, std::string label,
                                           glm::vec2 size, glm::vec2 centre, std::function<void()> onClick) {
    engine::SceneObject& object = AddPanel(parent, std::move(name), size, centre, ButtonColor());
    auto& button = object.AddComponent<engine::Button>();
    // The label is a child as large as the button and centred on it.
    engine::Text& text = AddLabel(object, "Label", std::move(label), size, {0.f, 0.f}, 22);
    text.Color = engine::Color::White();
    // The subscription is held here until Hide or the next rebuild, so whatever the callback
    // captures must last as long.
    _clicks.push_back(button.OnClick.Subscribe(std::move(onClick)));
    return button;
}

}  // namespace hush::platform
