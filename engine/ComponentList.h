#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace hush::engine {

// The members an engine system walks once per frame (animators, playing audio sources): they join and leave at
// any time, also from inside the walk. A member that leaves during a walk is skipped from then on; one that
// joins during it is walked from the next walk. The slots of leavers are cleared and compacted after the walk,
// so the walk stays valid and a steady state allocates nothing.
template <class T>
class ComponentList {
public:
    void Add(T& member) { _members.push_back(&member); }

    void Remove(T& member) {
        const auto found = std::find(_members.begin(), _members.end(), &member);
        if (found == _members.end()) return;
        if (_walking) {
            *found = nullptr;
            ++_vacant;
        } else {
            _members.erase(found);
        }
    }

    template <class Visit>
    void ForEach(Visit&& visit) {
        _walking = true;
        const std::size_t count = _members.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (T* member = _members[i]) visit(*member);
        }
        _walking = false;
        if (_vacant > 0) {
            std::erase(_members, nullptr);
            _vacant = 0;
        }
    }

    [[nodiscard]] std::size_t Size() const { return _members.size() - _vacant; }

private:
    std::vector<T*> _members;
    std::size_t _vacant = 0;
    bool _walking = false;
};

}  // namespace hush::engine
