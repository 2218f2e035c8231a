#pragma once

#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DataAsset.h"
#include "engine/Engine.h"
#include "engine/FieldValue.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace hush {

// What a factory made: the copy of the template, and the copy's component of the type asked for (null when the
// copy has none). The copy is named here so that a caller who cannot use it removes exactly it.
template <class T>
struct CreatedObject {
    engine::SceneObject& Copy;
    T* Component = nullptr;
};

// The base of the object factories: data assets without state that copy a template under a parent.
class FactoryGameObject : public engine::DataAsset {
protected:
    // Copies `objectTemplate` as a child of `parent`, its placement taken relative to the parent, and injects the
    // copy from the parent's scene container before it wakes.
    template <class T>
    CreatedObject<T> CreateObject(const engine::TemplateRef& objectTemplate, engine::SceneObject& parent) const {
        engine::Scene& scene = parent.GetScene();
        engine::SceneObject& copy = scene.GetEngine().Content().Instantiate(
            objectTemplate, scene, &parent, [&scene](engine::SceneObject& made) { scene.GetContainer().InjectTree(made); });
        return {copy, copy.GetComponent<T>()};
    }
};

// Makes scare creatures under a spawn position.
class FactoryGameEntity final : public FactoryGameObject {
public:
    template <class TEntity>
    CreatedObject<TEntity> CreateGameEntity(const engine::TemplateRef& entity, engine::SceneObject& parent) const {
        return CreateObject<TEntity>(entity, parent);
    }
};

// Makes scream windows under the canvas or parent the caller names.
class FactoryWindow final : public FactoryGameObject {
public:
    template <class T>
    CreatedObject<T> CreateWindow(const engine::TemplateRef& window, engine::SceneObject& parent) const {
        return CreateObject<T>(window, parent);
    }
};

}  // namespace hush
