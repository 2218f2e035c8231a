#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Button;
class Engine;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush::platform {

// Sort orders of the platform's own screens, above anything the game's UI uses: a system dialog sits over a
// system page, and both over the game.
inline constexpr int SystemPageSortOrder = 32000;
inline constexpr int SystemDialogSortOrder = 32001;

// A screen of the phone's own (a system dialog, a settings page), made of ordinary UI objects in the active scene
// so that it is drawn, hit-tested, snapshotted and clicked like any UI, above all of the game's. Its root is a
// full-screen backdrop that takes every press, so nothing of the game under it can be pressed while it shows.
//
// The platform owns it, not the scene. While it is shown it is built again in every scene that loads (a reload
// does not close a system screen), and built again at the start of a frame if something else destroyed it. The
// overlay only ever holds a handle to its objects, so a torn-down scene leaves nothing dangling. Hiding
// deactivates the objects at once (no later press reaches them) and destroys them at the end of the frame.
class PlatformOverlay {
public:
    // Fills the root, which already has its full-screen RectTransform and backdrop Image.
    using Builder = std::function<void(PlatformOverlay& overlay, engine::SceneObject& root)>;

    PlatformOverlay(engine::Engine& engine, std::string rootName, int sortOrder, engine::Color backdrop, Builder build);
    // The click callbacks capture the overlay's owner: its objects are built and wired here only.
    PlatformOverlay(const PlatformOverlay&) = delete;
    PlatformOverlay& operator=(const PlatformOverlay&) = delete;
    // Hides; the objects may outlive the owner until the end of the frame, but no click reaches it any more.
    ~PlatformOverlay();

    // Builds it in the active scene now, or in the next scene to load when there is none. Shown already: nothing.
    void Show();
    void Hide();
    [[nodiscard]] bool IsShown() const { return _shown; }
    // The root in the active scene; null while hidden or while no scene holds it.
    [[nodiscard]] engine::SceneObject* Root() const;

    // Building blocks for the builder. `centre` is the element's centre relative to its parent's, in pixels.
    engine::SceneObject& AddPanel(engine::SceneObject& parent, std::string name, glm::vec2 size, glm::vec2 centre,
                                  engine::Color color);
    engine::Text& AddLabel(engine::SceneObject& parent, std::string name, std::string text, glm::vec2 size,
                           glm::vec2 centre, int fontSize);
    // A button with an Image (its pressable rectangle) and a child "Label". The click reaches `onClick` for as
    // long as this overlay lives and the button stays built.
    engine::Button& AddButton(engine::SceneObject& parent, std::string name, std::string label, glm::vec2 size,
                              glm::vec2 centre, std::function<void()> onClick);

private:
    // Builds it where it is missing: shown, a scene active, and no live root of this overlay in that scene.
    void EnsureBuilt();

    engine::Engine& _engine;
    std::string _rootName;
    int _sortOrder;
    engine::Color _backdrop;
    Builder _build;
    bool _shown = false;
    engine::Handle<engine::SceneObject> _root;
    std::vector<engine::Subscription> _clicks;
    engine::Subscription _sceneLoaded;
    engine::Subscription _frameBegun;
};

}  // namespace hush::platform
