#pragma once

#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Handle.h"

namespace hush::engine {

class Component;
class Engine;
class Scene;
class SceneObject;

// Delivers pointer input to the active scene's UI. Input is queued between frames (by the platform layer or a
// script) and delivered, in the order it came, by ProcessPointers at the start of the next frame, so every
// handler runs at the same point of the loop whatever the input's source.
//
// A press goes to the top-most raycast target under it: the Image or Text with RaycastTarget set, shown, with a
// rectangle holding the point, drawn last. Draw order is the scene's tree order (parents before children,
// earlier siblings before later ones), with higher sort orders above all lower ones. The receiver of each kind
// of event is the first enabled component implementing its handler interface on the target's object or, failing
// that, its nearest ancestor.
class EventSystem {
public:
    explicit EventSystem(Engine& engine);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    ~EventSystem();

    void PointerDown(int pointerId, glm::vec2 screenPosition);
    void PointerMove(int pointerId, glm::vec2 screenPosition);
    void PointerUp(int pointerId, glm::vec2 screenPosition);

    // Called by the loop once, at the start of each frame. Input queued by a handler waits for the next frame.
    void ProcessPointers();

    // The top-most raycast target at a screen point in the active scene, or null.
    [[nodiscard]] Component* Raycast(glm::vec2 point) const;
    // Who a click on the raycast target `hit` goes to: the first enabled click handler on its object or its
    // nearest ancestor that has one; null for none (or no target).
    [[nodiscard]] static Component* ClickReceiver(const Component* hit);
    // Whether the pointer, down or last moved and not yet up, is over a raycast target now.
    [[nodiscard]] bool IsPointerOverUi(int pointerId) const;
    // The shown Images, Texts and LineCharts of a scene, back to front: the order the renderer draws them in.
    [[nodiscard]] static std::vector<Component*> GraphicsInDrawOrder(const Scene& scene);

private:
    enum class PointerAction { Down, Move, Up };

    struct QueuedPointer {
        PointerAction Action;
        int PointerId;
        glm::vec2 Position;
    };

    // What a delivered pointer is doing; the handlers were found when it went down.
    struct PointerState {
        glm::vec2 Position{0.f};
        glm::vec2 PressPosition{0.f};
        bool Pressed = false;
        Handle<Component> UpHandler;
        Handle<Component> ClickHandler;
        Handle<Component> DragHandler;
    };

    void DeliverDown(int pointerId, glm::vec2 position);
    void DeliverMove(int pointerId, glm::vec2 position);
    void DeliverUp(int pointerId, glm::vec2 position, bool allowClick);

    Engine& _engine;
    std::vector<QueuedPointer> _queue;
    std::vector<QueuedPointer> _delivering;
    std::map<int, PointerState> _pointers;
};

}  // namespace hush::engine
