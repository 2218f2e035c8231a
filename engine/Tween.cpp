/*
 * Drives tweens kept in reusable slots, where a handle finds its tween by slot number and
 * generation. To fills a slot, and Update then takes each due tween through its delay, the reading
 * of its start value, the eased steps and the exact end value. Ending a tween has two stages: it
 * is first marked killed, which makes its handles inactive at once, and its slot is released
 * afterwards. During an Update the release waits until the loop is over, so a callback is not
 * destroyed by a kill made while it runs.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace hush::engine {

namespace {

// At t = 0.25 OutQuad gives 0.4375, InQuad 0.0625 and InOutQuad 0.125. The two halves of InOutQuad
// meet at t = 0.5 with the value 0.5.
float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

// A default-constructed watch shares ownership with nothing; an expired one still has its control block.
bool IsEmptyWatch(const LifeWatch& watch) {
    // Neither watch ordering before the other means that both have the same owner, here none.
    const LifeWatch none;
    return !watch.owner_before(none) && !none.owner_before(watch);
}

}  // namespace

TweenHandle TweenManager::To(LifeWatch target, std::function<float()> getter, std::function<void(float)> setter,
                             float endValue, float duration) {
    // Both functions are called later without a further check, so neither may be empty.
    assert(getter && setter);
    const std::uint32_t slot = Acquire(std::move(target), duration);
    Record& record = _records[slot];
    record.Calls.GetFloat = std::move(getter);
    record.Calls.SetFloat = std::move(setter);
    record.ToValue = endValue;
    return HandleTo(slot);
}

TweenHandle TweenManager::To(LifeWatch target, std::function<Color()> getter, std::function<void(Color)> setter,
                             Color endValue, float duration) {
    assert(getter && setter);
    const std::uint32_t slot = Acquire(std::move(target), duration);
    Record& record = _records[slot];
    record.Calls.GetColor = std::move(getter);
    record.Calls.SetColor = std::move(setter);
    record.ToColor = endValue;
    // Tells Advance and Finish which pair of callbacks to use; Acquire has reset it to false for
    // float tweens.
    record.IsColor = true;
    return HandleTo(slot);
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    // Update must not be called from one of its own callbacks.
    assert(!_updating);
    // Counted before the loop, so a tween created during update 5 gets FirstUpdate 6 and is
    // skipped until then.
    ++_updateCount;
    _updating = true;
    // Tweens created by callbacks are appended, or reuse a freed slot with a later FirstUpdate: either way they
    // wait for the next Update.
    const std::size_t count = _records.size();
    for (std::size_t i = 0; i < count; ++i) {
        Record& record = _records[i];
        if (!record.InUse || record.Killed || record.FirstUpdate > _updateCount) continue;
        // Tested before the tween's callbacks run, since they may use the target.
        if (!TargetAlive(record)) {
            MarkKilled(record);
            continue;
        }
        Advance(record, record.Unscaled ? unscaledDt : scaledDt);
    }
    // Cleared before the sweep: a capture destroyed by Release may kill another tween, and that
    // slot must then be released directly.
    _updating = false;
    if (!_killedDuringUpdate) return;
    _killedDuringUpdate = false;
    for (std::size_t i = 0; i < _records.size(); ++i) {
        if (_records[i].InUse && _records[i].Killed) Release(static_cast<std::uint32_t>(i));
    }
}

std::uint32_t TweenManager::Acquire(LifeWatch target, float duration) {
    std::uint32_t slot = 0;
    if (_freeSlots.empty()) {
        slot = static_cast<std::uint32_t>(_records.size());
        _records.emplace_back();
    } else {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    }
    Record& record = _records[slot];
    // The generation survives the reset; starting again at 1 would let old handles match the new
    // tween.
    const std::uint32_t generation = record.Generation;
    record = Record{};
    record.Generation = generation;
    record.WatchesTarget = !IsEmptyWatch(target);
    record.Target = std::move(target);
    // A negative duration becomes 0, and such a tween goes straight to its end value on its first
    // advance after any delay.
    record.Duration = std::max(duration, 0.0f);
    record.FirstUpdate = _updateCount + 1;
    record.InUse = true;
    ++_activeCount;
    return slot;
}

TweenHandle TweenManager::HandleTo(std::uint32_t slot) {
    return TweenHandle(*this, _life.Watch(), slot, _records[slot].Generation);
}

TweenManager::Record* TweenManager::Find(std::uint32_t slot, std::uint32_t generation) {
    if (slot >= _records.size()) return nullptr;
    Record& record = _records[slot];
    // A killed record counts as gone even while its slot still waits for release.
    return record.InUse && !record.Killed && record.Generation == generation ? &record : nullptr;
}

bool TweenManager::TargetAlive(const Record& record) {
    return !record.WatchesTarget || !record.Target.expired();
}

void TweenManager::Advance(Record& record, float dt) {
    if (record.Delay > 0.0f) {
        record.Delay -= dt;
        if (record.Delay > 0.0f) return;
        // The overshoot becomes the first step: a delay of 0.5 with updates of 0.375 leaves 0.125,
        // then -0.25, so the tween starts with dt = 0.25.
        dt = -record.Delay;
        record.Delay = 0.0f;
    }
    if (!record.Started) {
        record.Started = true;
        if (record.IsColor) {
            record.FromColor = record.Calls.GetColor();
        } else {
            record.FromValue = record.Calls.GetFloat();
        }
    }
    record.Elapsed += dt;
    // Ending here keeps the ratio below under 1 and avoids dividing by a zero duration.
    if (record.Elapsed >= record.Duration) {
        Finish(record);
        // onComplete may have killed it already.
        if (!record.Killed) MarkKilled(record);
        return;
    }
    // From 10 to 20 over 2 s with OutQuad, 0.5 s elapsed gives t = 0.25, eased 0.4375 and the
    // value 14.375.
    const float eased = Evaluate(record.EaseKind, record.Elapsed / record.Duration);
    if (record.IsColor) {
        record.Calls.SetColor(Color::Lerp(record.FromColor, record.ToColor, eased));
    } else {
        record.Calls.SetFloat(record.FromValue + (record.ToValue - record.FromValue) * eased);
    }
}

void TweenManager::Finish(Record& record) {
    if (record.IsColor) {
        record.Calls.SetColor(record.ToColor);
    } else {
        record.Calls.SetFloat(record.ToValue);
    }
    // Moved out so that a Kill(true) from inside the callback cannot run it a second time.
    const std::function<void()> complete = std::move(record.Calls.Complete);
    // Moving from a std::function leaves its state unspecified, so it is emptied explicitly.
    record.Calls.Complete = nullptr;
    if (complete) complete();
}

// The caller must have checked that the handle is live, because the slot is indexed here without a
// test.
void TweenManager::Kill(std::uint32_t slot, std::uint32_t generation, bool complete) {
    if (complete && TargetAlive(_records[slot])) {
        Finish(_records[slot]);
        // The callbacks may have killed this tween, and its slot may even hold a new one. Going on
        // would lower the active count twice or kill the wrong tween.
        if (Find(slot, generation) == nullptr) return;
    }
    MarkKilled(_records[slot]);
    if (!_updating) Release(slot);
}

// Call it once per tween, as each call lowers the active count. InUse stays set, which keeps the
// slot from being reused before Release.
void TweenManager::MarkKilled(Record& record) {
    record.Killed = true;
    --_activeCount;
    if (_updating) _killedDuringUpdate = true;
}

void TweenManager::Release(std::uint32_t slot) {
    Record& record = _records[slot];
    // The callbacks die last, once the slot is consistent: their captures' destructors may call back in here.
    const Callbacks dropped = std::move(record.Calls);
    record.Calls = {};
    record.Target.reset();
    record.InUse = false;
    record.Killed = false;
    ++record.Generation;
    // The slot is already free when the dropped callbacks are destroyed on return, so a tween
    // created by a destructor may take it.
    _freeSlots.push_back(slot);
}

TweenManager::Record* TweenHandle::Live() const {
    // The watch is tested before the pointer is used, because the manager may be gone.
    if (_manager == nullptr || _managerWatch.expired()) return nullptr;
    return _manager->Find(_slot, _generation);
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    // A change midway applies from the next step and can make the value jump: at half time OutQuad
    // stands at 0.75, Linear at 0.5.
    if (TweenManager::Record* record = Live()) record->EaseKind = ease;
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaledTime) const {
    if (TweenManager::Record* record = Live()) record->Unscaled = unscaledTime;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    TweenManager::Record* record = Live();
    // Replaces the remaining delay instead of adding to it.
    if (record != nullptr && !record->Started) record->Delay = std::max(seconds, 0.0f);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    // One callback is held, so a second call replaces the first.
    if (TweenManager::Record* record = Live()) record->Calls.Complete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (Live() != nullptr) _manager->Kill(_slot, _generation, complete);
}

}  // namespace hush::engine
