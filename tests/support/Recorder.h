#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace hush::engine::testing {

// Writes "<label>.<Hook>" for every hook it receives into a shared list.
class Recorder : public Component {
public:
    Recorder() = default;
    Recorder(std::vector<std::string>& journal, std::string label) : Journal(&journal), Label(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    std::vector<std::string>* Journal = nullptr;
    std::string Label;

private:
    void Note(const char* hook) {
        if (Journal) Journal->push_back(Label + "." + hook);
    }
};

inline Recorder& AddRecorder(SceneObject& object, std::vector<std::string>& journal, std::string label) {
    // Journal and label are set before AddComponent runs the creation hooks on a live object.
    return object.AddComponent<Recorder>(journal, std::move(label));
}

// Loads a scene built in code under `name` and returns it composed.
inline Scene& LoadCodeScene(Engine& engine, const std::string& name, SceneBuilder build) {
    engine.Scenes().Register(name, std::move(build));
    return engine.Scenes().LoadSceneNow(name);
}

}  // namespace hush::engine::testing
