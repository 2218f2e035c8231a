/*
 * Loads small scenes from JSON to check a handle field whose type is an interface. Load writes the
 * scene file, builds an engine, registers the two component types and opens the scene; the tests
 * then follow the handle or read the error. The file has to exist before RegisterScenes, and the
 * types have to be registered before the scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace hush::engine {
namespace {

// What another folder asks of a component without naming its type.
class IShow {
public:
    virtual ~IShow() = default;
    virtual void Show() = 0;
};

// IShow is not a Component, so a handle to it needs a pointer converted from the component to its
// interface part.
class Shower final : public Component, public IShow {
public:
    static void Register(ComponentType& /*type*/) {}
    void Show() override { ++Shown; }
    int Shown = 0;
};

class Asker final : public Component {
public:
    // The registered text is the key in the JSON, and its value there is an object's id, not its
    // name.
    static void Register(ComponentType& type) { type.Field("_popup", &Asker::_popup); }
    Handle<IShow> _popup;
};

// A handle field may name an interface: the first component of the object that implements it, watched like a
// component handle.
class ContentInterfaceField : public ::testing::Test {
protected:
    ContentInterfaceField()
        : _root(std::filesystem::path(::testing::TempDir()) /
                ("hush-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) / "content") {
        // Clears what an interrupted run may have left. The parent of content is the folder that
        // belongs to this test.
        std::filesystem::remove_all(_root.parent_path());
        std::filesystem::create_directories(_root / "scenes");
    }
    ~ContentInterfaceField() override { std::filesystem::remove_all(_root.parent_path()); }

    std::unique_ptr<Engine> Load(const std::string& objects) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the engine reads it.
        std::ofstream(_root / "scenes/test.json") << R"({"scene": "Test", "objects": )" + objects + "}";
        EngineOptions options;
        options.ContentRoot = _root;
        auto engine = std::make_unique<Engine>(options);
        engine->Components().Register<Shower>("Shower");
        engine->Components().Register<Asker>("Asker");
        engine->Content().RegisterScenes();
        engine->Scenes().LoadSceneNow("Test");
        return engine;
    }

    std::filesystem::path _root;
};

TEST_F(ContentInterfaceField, ResolvesToTheImplementingComponentAndEmptiesWhenItDies) {
    auto engine = Load(R"([{"id": "popup", "name": "Popup", "components": [{"type": "Shower"}]},
                           {"name": "Asker", "components": [{"type": "Asker", "_popup": "popup"}]}])");
    Scene& scene = *engine->ActiveScene();
    Asker& asker = *scene.Find("Asker")->GetComponent<Asker>();
    // Stops the test on null, since the next line goes through the handle.
    ASSERT_NE(asker._popup.Get(), nullptr);
    asker._popup->Show();
    EXPECT_EQ(scene.Find("Popup")->GetComponent<Shower>()->Shown, 1);

    scene.Destroy(*scene.Find("Popup"));
    // The handle is checked after a frame has run, so the test does not pin whether it empties at
    // Destroy or during the frame.
    engine->Frame(0.02f);
    EXPECT_EQ(asker._popup.Get(), nullptr);
}

TEST_F(ContentInterfaceField, AnObjectWithoutAnImplementationFailsTheLoadNamingTheField) {
    // The object exists, so the id is found and it is the search of its components that fails.
    try {
        Load(R"([{"id": "plain", "name": "Plain"}, {"name": "Asker", "components": [{"type": "Asker", "_popup": "plain"}]}])");
        FAIL() << "the load passed";
    } catch (const ContentError& error) {
        EXPECT_STREQ(error.what(),
                     "content/scenes/test.json: object 'Asker', component Asker: field '_popup' references object "
                     "'plain', which has no component of the field's type");
    }
}

}  // namespace
}  // namespace hush::engine
