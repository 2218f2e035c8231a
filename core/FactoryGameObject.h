#pragma once

#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DataAsset.h"
#include "engine/Engine.h"
#include "engine/FieldValue.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace hush {

// The base of the object factories: data assets without state that copy a template under a parent.
class FactoryGameObject : public engine::DataAsset {
protected:
    // Copies `objectTemplate` as a child of `parent`, its placement taken relative to the parent, injects the
    // copy from the parent's scene container before it wakes, and returns the copy's T (null if it has none).
    template <class T>
    T* CreateObject(const engine::TemplateRef& objectTemplate, engine::SceneObject& parent) const {
        engine::Scene& scene = parent.GetScene();
        engine::SceneObject& copy = scene.GetEngine().Content().Instantiate(
            objectTemplate, scene, &parent, [&scene](engine::SceneObject& made) { scene.GetContainer().InjectTree(made); });
        return copy.GetComponent<T>();
    }
};

// Makes scare creatures under a spawn position.
class FactoryGameEntity final : public FactoryGameObject {
public:
    template <class TEntity>
    TEntity* CreateGameEntity(const engine::TemplateRef& entity, engine::SceneObject& parent) const {
        return CreateObject<TEntity>(entity, parent);
    }
};

// Makes scream windows under the canvas or parent the caller names.
class FactoryWindow final : public FactoryGameObject {
public:
    template <class T>
    T* CreateWindow(const engine::TemplateRef& window, engine::SceneObject& parent) const {
        return CreateObject<T>(window, parent);
    }
};

}  // namespace hush
