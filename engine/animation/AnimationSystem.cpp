#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace hush::engine {

void AnimationSystem::Update(float seconds, bool drawing) {
    _updating = true;
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = _animators[i];
        if (animator && (drawing || !animator->OnlyWhileDrawn)) animator->Advance(seconds);
    }
    _updating = false;
    if (_vacant > 0) {
        std::erase(_animators, nullptr);
        _vacant = 0;
    }
}

void AnimationSystem::Add(Animator& animator) { _animators.push_back(&animator); }

void AnimationSystem::Remove(Animator& animator) {
    const auto found = std::find(_animators.begin(), _animators.end(), &animator);
    if (found == _animators.end()) return;
    if (_updating) {
        *found = nullptr;
        ++_vacant;
    } else {
        _animators.erase(found);
    }
}

}  // namespace hush::engine
