#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hush::engine {

// Keeps one Event::Subscribe callback connected for as long as it lives. Dropping, resetting or move-assigning
// over it unsubscribes; if the event was destroyed first it does nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : _state(std::move(other._state)), _unsubscribe(other._unsubscribe), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        Subscription incoming(std::move(other));
        Reset();
        _state = std::move(incoming._state);
        _unsubscribe = incoming._unsubscribe;
        _id = std::exchange(incoming._id, 0);
        return *this;
    }
    ~Subscription() { Reset(); }

    // Subscribed, and the event still exists.
    [[nodiscard]] bool IsConnected() const { return _id != 0 && !_state.expired(); }

    void Reset() {
        // Emptied before the call: dropping the callback may destroy whatever holds this subscription.
        const std::shared_ptr<void> state = std::exchange(_state, {}).lock();
        const std::uint64_t id = std::exchange(_id, 0);
        if (state) _unsubscribe(state.get(), id);
    }

private:
    template <class... Args>
    friend class Event;
    using Unsubscriber = void (*)(void* state, std::uint64_t id);

    Subscription(std::weak_ptr<void> state, Unsubscriber unsubscribe, std::uint64_t id)
        : _state(std::move(state)), _unsubscribe(unsubscribe), _id(id) {}

    std::weak_ptr<void> _state;
    Unsubscriber _unsubscribe = nullptr;
    std::uint64_t _id = 0;
};

// Multicast callbacks, called in subscription order. The owner keeps the Event and raises it; everyone else
// connects through its Sink, which can subscribe but never raise.
// While a raise is running, callbacks may subscribe, unsubscribe (themselves or others), Clear and raise again:
// a callback removed before its turn is skipped, one added waits for the next raise. Raising never allocates;
// removals made during a raise leave tombstones that are compacted when the outermost raise ends.
// An event must not be destroyed or assigned to from inside its own Raise.
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Subscriptions follow the moved state; the moved-from event is empty.
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    ~Event() { assert(!_state || _state->Depth == 0); }

    [[nodiscard]] Subscription Subscribe(Callback callback) {
        assert(callback);
        const std::uint64_t id = EnsureState().Push(std::move(callback));
        return Subscription(_state, &State::UnsubscribeFrom, id);
    }

    void Raise(Args... args) const {
        if (!_state) return;
        State& state = *_state;
        const RaiseScope scope(state);
        // Slots is never resized while Depth > 0, so the slot being called stays put whatever its callback does.
        const std::size_t count = state.Slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Slot& slot = state.Slots[i];
            if (slot.Id != 0) slot.Call(args...);
        }
    }

    [[nodiscard]] std::size_t SubscriberCount() const { return _state ? _state->Live : 0; }

    // Subscriptions of cleared callbacks stay valid and later do nothing.
    void Clear() {
        if (_state) _state->DropAll();
    }

private:
    struct Slot {
        Callback Call;
        std::uint64_t Id = 0;  // 0 once unsubscribed; the slot is erased at the next compaction
    };

    struct State {
        std::vector<Slot> Slots;
        std::vector<Slot> Added;  // subscribed while Depth > 0; appended to Slots by the next compaction
        std::uint64_t NextId = 1;
        std::size_t Live = 0;
        int Depth = 0;  // nested raises, plus one while compacting
        bool Dirty = false;  // tombstones or Added entries wait for compaction

        std::uint64_t Push(Callback call) {
            const std::uint64_t id = NextId++;
            if (Depth > 0) {
                Added.push_back(Slot{std::move(call), id});
                Dirty = true;
            } else {
                Slots.push_back(Slot{std::move(call), id});
            }
            ++Live;
            return id;
        }

        static void UnsubscribeFrom(void* state, std::uint64_t id) {
            State& self = *static_cast<State*>(state);
            for (std::vector<Slot>* list : {&self.Slots, &self.Added}) {
                for (Slot& slot : *list) {
                    if (slot.Id == id) return self.Drop(slot);
                }
            }
        }

        void Drop(Slot& slot) {
            slot.Id = 0;
            --Live;
            Dirty = true;
            if (Depth == 0) Compact();
        }

        void DropAll() {
            for (std::vector<Slot>* list : {&Slots, &Added}) {
                for (Slot& slot : *list) slot.Id = 0;
            }
            Live = 0;
            Dirty = true;
            if (Depth == 0) Compact();
        }

        void Compact() {
            // Destroying a dropped callback runs its captures' destructors, which may unsubscribe or subscribe
            // again; holding Depth keeps both lists from being erased under this walk meanwhile.
            ++Depth;
            while (Dirty) {
                Dirty = false;
                for (std::vector<Slot>* list : {&Slots, &Added}) {
                    for (std::size_t i = 0; i < list->size(); ++i) {
                        if ((*list)[i].Id != 0 || !(*list)[i].Call) continue;
                        const Callback dropped = std::move((*list)[i].Call);
                        (*list)[i].Call = nullptr;
                    }
                }
            }
            const auto isDropped = [](const Slot& slot) { return slot.Id == 0; };
            std::erase_if(Slots, isDropped);
            std::erase_if(Added, isDropped);
            for (Slot& slot : Added) Slots.push_back(std::move(slot));
            Added.clear();
            --Depth;
        }
    };

    class RaiseScope {
    public:
        explicit RaiseScope(State& state) : _state(state) { ++_state.Depth; }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        ~RaiseScope() {
            if (--_state.Depth == 0 && _state.Dirty) _state.Compact();
        }

    private:
        State& _state;
    };

    State& EnsureState() {
        if (!_state) _state = std::make_shared<State>();
        return *_state;
    }

    // Created on first subscription, so an event nobody listens to costs one null pointer.
    std::shared_ptr<State> _state;
};

// What an event's owner hands out: subscribing, never raising. A small value that refers to the event; it must
// not outlive the event's owner (the subscriptions it returns may: they do nothing once the event is gone).
template <class... Args>
class Sink {
public:
    explicit Sink(Event<Args...>& event) : _event(&event) {}

    [[nodiscard]] Subscription Subscribe(typename Event<Args...>::Callback callback) const {
        return _event->Subscribe(std::move(callback));
    }
    // Calls `owner->method` on each raise for as long as the returned subscription lives; the subscriber keeps it
    // as a member, so its destruction disconnects it.
    template <class Owner>
    [[nodiscard]] Subscription Subscribe(Owner* owner, void (Owner::*method)(Args...)) const {
        assert(owner && method);
        return _event->Subscribe([owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); });
    }

private:
    Event<Args...>* _event;
};

}  // namespace hush::engine
