/*
 * Turns queued pointer input into down, drag, up and click calls on UI components. PointerDown,
 * PointerMove and PointerUp only append to a queue; ProcessPointers later drains it in order, so
 * each event sees the UI as the handlers before it left it. A down raycasts the drawn graphics,
 * finds a receiver for each kind of event and keeps them in the pointer's state until its up.
 * Those receivers are held as handles and checked again before use, since a component may be
 * destroyed or disabled between press and release.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace hush::engine {

namespace {

bool IsGraphic(const Component& component) {
    return dynamic_cast<const Image*>(&component) != nullptr || dynamic_cast<const Text*>(&component) != nullptr ||
           dynamic_cast<const LineChart*>(&component) != nullptr;
}

bool IsRaycastTarget(const Component& component) {
    if (const auto* image = dynamic_cast<const Image*>(&component)) return image->RaycastTarget;
    if (const auto* text = dynamic_cast<const Text*>(&component)) return text->RaycastTarget;
    // A LineChart is drawn but is no target, so the raycast goes on to whatever lies under it.
    return false;
}

// The first enabled component implementing Handler on `object` or its nearest ancestor that has one.
template <class Handler>
Component* FindHandler(const Component* target) {
    if (!target) return nullptr;
    // A disabled handler does not end the walk: the next component, then the parents, get their
    // chance. Between two enabled handlers on one object, the earlier component wins.
    for (const SceneObject* object = &target->Object(); object; object = object->Parent()) {
        for (const auto& component : object->Components()) {
            if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component.get())) return component.get();
        }
    }
    return nullptr;
}

// A handler found at the press, if it is still alive and may still receive events.
template <class Handler>
Handler* Receiver(const Handle<Component>& handle) {
    Component* component = handle.Get();
    if (!component || !component->IsActiveAndEnabled()) return nullptr;
    return dynamic_cast<Handler*>(component);
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : _engine(engine) {}

Component* EventSystem::ClickReceiver(const Component* hit) { return FindHandler<IPointerClickHandler>(hit); }

EventSystem::~EventSystem() = default;

void EventSystem::PointerDown(int pointerId, glm::vec2 screenPosition) {
    _queue.push_back({PointerAction::Down, pointerId, screenPosition});
}

void EventSystem::PointerMove(int pointerId, glm::vec2 screenPosition) {
    _queue.push_back({PointerAction::Move, pointerId, screenPosition});
}

void EventSystem::PointerUp(int pointerId, glm::vec2 screenPosition) {
    _queue.push_back({PointerAction::Up, pointerId, screenPosition});
}

void EventSystem::ProcessPointers() {
    // Two buffers taking turns: what a handler queues waits for the next frame, and no frame allocates.
    _delivering.clear();
    _delivering.swap(_queue);
    // Handlers that queue input push to the other vector, so this one cannot grow while it is
    // being iterated.
    for (const QueuedPointer& pointer : _delivering) {
        switch (pointer.Action) {
            case PointerAction::Down: DeliverDown(pointer.PointerId, pointer.Position); break;
            case PointerAction::Move: DeliverMove(pointer.PointerId, pointer.Position); break;
            case PointerAction::Up: DeliverUp(pointer.PointerId, pointer.Position, true); break;
        }
    }
}

std::vector<Component*> EventSystem::GraphicsInDrawOrder(const Scene& scene) {
    struct Entry {
        int SortOrder;
        Component* Graphic;
    };
    std::vector<Entry> entries;
    scene.ForEachObject([&](SceneObject& object) {
        if (!object.ActiveInHierarchy()) return true;
        const auto* rect = object.GetComponent<RectTransform>();
        if (!rect) return true;
        for (const auto& component : object.Components()) {
            // All graphics of one object share its sort order, so among themselves they keep their
            // component order.
            if (component->IsActiveAndEnabled() && IsGraphic(*component))
                entries.push_back({rect->EffectiveSortOrder(), component.get()});
        }
        return true;
    });
    // Stable: within one sort order the tree order stands.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.SortOrder < b.SortOrder; });
    std::vector<Component*> graphics;
    graphics.reserve(entries.size());
    for (const Entry& entry : entries) graphics.push_back(entry.Graphic);
    return graphics;
}

Component* EventSystem::Raycast(glm::vec2 point) const {
    const Scene* scene = _engine.ActiveScene();
    if (!scene) return nullptr;
    const std::vector<Component*> graphics = GraphicsInDrawOrder(*scene);
    // Walks from the last drawn to the first. With sort orders 0, 5, 0 for A, B, C in tree order,
    // the draw order is A, C, B, and B is tested first.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Component* graphic = *it;
        // The RectTransform needs no null check: GraphicsInDrawOrder skips objects without one.
        if (IsRaycastTarget(*graphic) && graphic->GetComponent<RectTransform>()->ScreenRect().Contains(point))
            return graphic;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    const auto found = _pointers.find(pointerId);
    // Uses the last delivered position, so input still in the queue does not count. After its up a
    // pointer has no entry and reads as not over the UI.
    return found != _pointers.end() && Raycast(found->second.Position) != nullptr;
}

void EventSystem::DeliverDown(int pointerId, glm::vec2 position) {
    // A down without an up for the same pointer (a lost touch): the old press ends without a click.
    if (const auto found = _pointers.find(pointerId); found != _pointers.end() && found->second.Pressed)
        DeliverUp(pointerId, found->second.Position, false);

    const Component* target = Raycast(position);
    PointerState state;
    state.Position = position;
    state.PressPosition = position;
    state.Pressed = true;
    // Each kind is looked up separately, so one press may send its drag to a parent and its click
    // to a child.
    state.UpHandler = MakeHandle(FindHandler<IPointerUpHandler>(target));
    state.ClickHandler = MakeHandle(ClickReceiver(target));
    state.DragHandler = MakeHandle(FindHandler<IDragHandler>(target));
    Component* downHandler = FindHandler<IPointerDownHandler>(target);
    // Stored before the handler runs: it may change the UI, but this press already belongs to what it hit.
    _pointers[pointerId] = std::move(state);
    if (downHandler) {
        // The reference cast cannot fail, because FindHandler chose this component by the same
        // cast.
        dynamic_cast<IPointerDownHandler&>(*downHandler)
            .OnPointerDown(PointerEvent{pointerId, position, position, glm::vec2(0.f)});
    }
}

void EventSystem::DeliverMove(int pointerId, glm::vec2 position) {
    // A pointer first seen moving gets an unpressed entry here; it gives IsPointerOverUi a
    // position to test but starts no drag.
    PointerState& state = _pointers[pointerId];
    // Built before the stored position is overwritten, as the delta needs the old one: from (100,
    // 50) to (110, 45) it is (10, -5).
    const PointerEvent event{pointerId, position, state.Pressed ? state.PressPosition : position,
                             position - state.Position};
    state.Position = position;
    if (!state.Pressed) return;
    if (auto* dragHandler = Receiver<IDragHandler>(state.DragHandler)) dragHandler->OnDrag(event);
}

void EventSystem::DeliverUp(int pointerId, glm::vec2 position, bool allowClick) {
    const auto found = _pointers.find(pointerId);
    if (found == _pointers.end()) return;
    // The state is moved out and its entry erased before any handler runs, so handlers already see
    // the pointer as gone.
    const PointerState state = std::move(found->second);
    _pointers.erase(found);
    // The up of a pointer that only hovered just drops its entry.
    if (!state.Pressed) return;

    const PointerEvent event{pointerId, position, state.PressPosition, position - state.Position};
    // Hit-tested before any handler runs, against the UI the player released over.
    const bool clicked = allowClick && state.ClickHandler &&
                         ClickReceiver(Raycast(position)) == state.ClickHandler.Get();
    // The up comes before the click. An up handler that moves the UI cannot cancel a click already
    // decided, but one that disables the click receiver does, since Receiver checks it again
    // below.
    if (auto* upHandler = Receiver<IPointerUpHandler>(state.UpHandler)) upHandler->OnPointerUp(event);
    if (!clicked) return;
    if (auto* clickHandler = Receiver<IPointerClickHandler>(state.ClickHandler)) clickHandler->OnPointerClick(event);
}

}  // namespace hush::engine
