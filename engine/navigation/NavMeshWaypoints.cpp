/*
 * Steps an index through Points, handing each point to the NavMeshAgent on the same object and
 * counting arrivals. Start makes the first attempt; FixedUpdate repeats it until the agent is on a
 * mesh, then sends the next point after each arrival. Once _done is set, no further point is sent.
 */
#include "engine/navigation/NavMeshWaypoints.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/navigation/NavMeshAgent.h"

namespace hush::engine {

void NavMeshWaypoints::Register(ComponentType& type) {
    type.Field("Points", &NavMeshWaypoints::Points);
    type.Field("Loop", &NavMeshWaypoints::Loop);
    type.Observable<NavMeshWaypoints>("index", [](const NavMeshWaypoints& w) { return w.Index(); });
    type.Observable<NavMeshWaypoints>("arrivals", [](const NavMeshWaypoints& w) { return w.Arrivals(); });
}

void NavMeshWaypoints::Start() {
    _agent = GetComponent<NavMeshAgent>();
    SendToNext();
}

void NavMeshWaypoints::FixedUpdate() {
    if (!_agent || _done || !_agent->IsOnNavMesh()) return;
    if (_index < 0) {
        SendToNext();
        return;
    }
    if (_agent->PathPending() || _agent->RemainingDistance() > _agent->StoppingDistance()) return;
    ++_arrivals;
    SendToNext();
}

void NavMeshWaypoints::SendToNext() {
    if (!_agent || !_agent->IsOnNavMesh() || Points.empty()) return;
    const int count = static_cast<int>(Points.size());
    for (int tried = 0; tried < count; ++tried) {
        // With 3 points and _index 2, next is 3: Loop wraps it to 0, otherwise the route ends and
        // _index stays 2. At most one full round is tried.
        const int next = _index + 1;
        if (next >= count && !Loop) {
            _done = true;
            return;
        }
        _index = next % count;
        if (_agent->SetDestination(Points[static_cast<std::size_t>(_index)])) return;
    }
    // No point can be reached from here: nothing more to do.
    _done = true;
}

}  // namespace hush::engine
