/*
 * Writes small content folders as JSON, loads them through a real engine and checks either the
 * built scene or the exact error text. The fixture gives each test its own folder; a test writes
 * its files, makes an engine with the test types registered, and calls LoadError, which registers
 * the scenes and opens the one named Test. Files must be written before that call. Component
 * fields are private or plain members reached through Register, so the tests see what the loader
 * stored. Failure cases also check that no scene is left half-built or a running one lost.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace hush::engine {
namespace {

// Has one field for each kind of value the tests load: numbers, text, object and component
// handles, a list, a template and a color.
class Spinner : public Component {
public:
    static void Register(ComponentType& type) {
        // The limits are inclusive, as a _count of 5 loads below while 9 is refused. A value
        // outside them fails the load and is not clamped.
        type.Field("_speed", &Spinner::_speed).Range(0.1, 10);
        type.Field("_count", &Spinner::_count).Range(0, 5);
        type.Field("_label", &Spinner::_label);
        type.Field("_target", &Spinner::_target);
        type.Field("_partner", &Spinner::_partner);
        // On a list the range holds for each element: [0.25, 1] loads, while [0.5, 2] fails and
        // the message names the 2.
        type.Field("_weights", &Spinner::_weights).Range(0, 1);
        type.Field("_spawn", &Spinner::_spawn);
        type.Field("_tint", &Spinner::_tint);
    }
    // The getters give the tests read access, while the loader writes the private fields through
    // the member pointers handed over in Register.
    [[nodiscard]] float Speed() const { return _speed; }
    [[nodiscard]] int Count() const { return _count; }
    [[nodiscard]] const std::string& Label() const { return _label; }
    [[nodiscard]] SceneObject* Target() const { return _target.Get(); }
    [[nodiscard]] Spinner* Partner() const { return _partner.Get(); }
    [[nodiscard]] const std::vector<float>& Weights() const { return _weights; }
    [[nodiscard]] const TemplateRef& Spawn() const { return _spawn; }
    [[nodiscard]] Color Tint() const { return _tint; }

private:
    // The defaults of speed, count and label differ from zero and empty text, so a field the
    // content left alone can be told from one that was cleared.
    float _speed = 2.f;
    int _count = 1;
    std::string _label = "spin";
    Handle<SceneObject> _target;
    Handle<Spinner> _partner;
    std::vector<float> _weights;
    TemplateRef _spawn;
    Color _tint = Color::White();
};

// Plain data in a file of its own under assets. Unlike a component it has no enabled flag, and one
// of the fault cases relies on that.
class Settings : public DataAsset {
public:
    static void Register(AssetType& type) { type.Field("Loudness", &Settings::Loudness).Range(0, 1); }
    float Loudness = 0.5f;
};

// An asset that names another of its kind, for chains.
class Link : public DataAsset {
public:
    static void Register(AssetType& type) { type.Field("Next", &Link::Next); }
    std::shared_ptr<Link> Next;
};

// Names assets by shared pointer. The JSON gives the asset's file name without its extension, so
// "Quiet" is read from assets/Quiet.json.
class Holder : public Component {
public:
    static void Register(ComponentType& type) {
        type.Field("_settings", &Holder::_settings);
        type.Field("_link", &Holder::_link);
    }
    std::shared_ptr<Settings> _settings;
    std::shared_ptr<Link> _link;
};

// A reference the object cannot do without.
class Wired : public Component {
public:
    // Required refuses both a missing key and an explicit null, with the same message for the two.
    static void Register(ComponentType& type) { type.Field("_needed", &Wired::_needed).Required(); }
    Handle<SceneObject> _needed;
};

// A content folder of its own per test, written from literal JSON.
class ContentLoaderTest : public ::testing::Test {
protected:
    // The root ends in a folder named content, and the expected messages show paths that start
    // from that name, not the full temporary path.
    ContentLoaderTest() : _root(std::filesystem::path(::testing::TempDir()) / ("hush-" + UniqueName()) / "content") {
        std::filesystem::remove_all(_root.parent_path());
        std::filesystem::create_directories(_root / "scenes");
        std::filesystem::create_directories(_root / "templates");
        std::filesystem::create_directories(_root / "assets");
    }
    ~ContentLoaderTest() override { std::filesystem::remove_all(_root.parent_path()); }

    static std::string UniqueName() {
        // The test info is set only while a test is running. That holds here because the framework
        // constructs the fixture as part of the running test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->name());
    }
    // Replaces a file of the same name. The folder has to exist already, as a stream does not
    // create one, and the temporary stream closes before Write returns.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(_root / relative) << text; }

    // Registers the types but no scenes, so a test can still write files after making the engine,
    // up to the call of RegisterScenes.
    std::unique_ptr<Engine> MakeEngine() {
        EngineOptions options;
        options.ContentRoot = _root;
        auto engine = std::make_unique<Engine>(options);
        engine->Components().Register<Spinner>("Spinner");
        engine->Components().Register<Holder>("Holder");
        engine->Components().Register<Wired>("Wired");
        engine->Components().RegisterAsset<Settings>("Settings");
        engine->Components().RegisterAsset<Link>("Link");
        return engine;
    }

    // Loads scenes/test.json and returns the error message, or "" when it loaded.
    std::string LoadError(Engine& engine) {
        // Both calls are inside the try, since a repeated scene name is reported through here as
        // well as a fault in one scene. Exceptions of other types pass through and fail the test.
        try {
            engine.Content().RegisterScenes();
            engine.Scenes().LoadSceneNow("Test");
        } catch (const ContentError& error) {
            return error.what();
        }
        return "";
    }

    std::filesystem::path _root;
};

TEST_F(ContentLoaderTest, BuildsObjectsPlacementsFieldsAndReferences) {
    // The template's object is called Ghost, but the scene entry that copies it gives the name
    // GhostCopy, which replaces it.
    Write("templates/Ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "Spinner"}]}})");
    Write("assets/Quiet.json", R"({"type": "Settings", "Loudness": 0.25})");
    // A refers to "b", which comes later in the list, so references can only be filled in once all
    // the objects are known. The same id serves both handles: _target takes the object and
    // _partner its Spinner.
    Write("scenes/test.json", R"({"scene": "Test", "objects": [
        {"id": "a", "name": "A", "tag": "Ceiling", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Spinner", "_speed": 4.5, "_count": 5, "_label": "x", "_target": "b",
                         "_partner": "b", "_weights": [0.25, 1], "_spawn": "Ghost", "_tint": "#FF000080"}],
         "children": [{"name": "Child", "active": false}]},
        {"id": "b", "name": "B", "components": [{"type": "Spinner", "enabled": false}, {"type": "Holder", "_settings": "Quiet"}]},
        {"template": "Ghost", "name": "GhostCopy", "position": [0, 0, 9]}
    ]})");
    auto engine = MakeEngine();
    ASSERT_EQ(LoadError(*engine), "");
    Scene& scene = *engine->ActiveScene();
    SceneObject& a = *scene.Find("A");
    const Spinner& spinner = *a.GetComponent<Spinner>();
    EXPECT_EQ(a.Tag(), "Ceiling");
    EXPECT_EQ(a.Layer(), 3);
    EXPECT_NEAR(a.GetTransform().Position().y, 2.f, 1e-6f);
    // A turn of 90 degrees about the vertical axis points the object's forward direction along
    // positive x. The rotation is thus read in degrees.
    EXPECT_NEAR(a.GetTransform().Forward().x, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(spinner.Speed(), 4.5f);
    EXPECT_EQ(spinner.Count(), 5);
    EXPECT_EQ(spinner.Label(), "x");
    EXPECT_EQ(spinner.Target(), scene.Find("B"));
    EXPECT_EQ(spinner.Partner(), scene.Find("B")->GetComponent<Spinner>());
    EXPECT_EQ(spinner.Weights(), (std::vector<float>{0.25f, 1.f}));
    EXPECT_EQ(spinner.Spawn().Name, "Ghost");
    // The last two digits of #FF000080 are alpha: hexadecimal 80 is 128, and 128 of 255 is about
    // 0.502.
    EXPECT_NEAR(spinner.Tint().a, 128.f / 255.f, 1e-6f);
    EXPECT_FALSE(scene.Find("B")->GetComponent<Spinner>()->Enabled());
    EXPECT_FLOAT_EQ(scene.Find("B")->GetComponent<Holder>()->_settings->Loudness, 0.25f);
    // The child is looked up by its path from the root object, and only its own active flag is
    // checked.
    EXPECT_FALSE(scene.FindByPath("A/Child")->ActiveSelf());
    // Stops on null, because the next checks go through the found object.
    ASSERT_NE(scene.Find("GhostCopy"), nullptr);
    EXPECT_NE(scene.Find("GhostCopy")->GetComponent<Spinner>(), nullptr);
    EXPECT_FLOAT_EQ(scene.Find("GhostCopy")->GetTransform().Position().z, 9.f);
}

TEST_F(ContentLoaderTest, DefaultsStayWhereContentIsSilent) {
    Write("scenes/test.json", R"({"scene": "Test", "objects": [{"name": "A", "components": [{"type": "Spinner"}]}]})");
    auto engine = MakeEngine();
    ASSERT_EQ(LoadError(*engine), "");
    // Only the type is given in the JSON, so the values must be those of the member initializers
    // and the handle must stay empty.
    const Spinner& spinner = *engine->ActiveScene()->Find("A")->GetComponent<Spinner>();
    EXPECT_FLOAT_EQ(spinner.Speed(), 2.f);
    EXPECT_EQ(spinner.Label(), "spin");
    EXPECT_EQ(spinner.Target(), nullptr);
}

TEST_F(ContentLoaderTest, EveryFaultFailsTheLoadWithOneMessageNamingWhere) {
    // The fault lies in the asset and shows up in the one case that refers to Quiet. A component
    // would accept the key "enabled", but an asset does not have it.
    Write("assets/Quiet.json", R"({"type": "Settings", "enabled": "banana", "Loudness": 0.25})");
    struct Case {
        const char* Name;
        // Just the objects array; the loop wraps it in the rest of the scene file. That wrapper
        // puts 29 characters before it, which count in the columns of the messages.
        const char* Objects;
        // Compared as a whole. Faults found while reading the text carry line and column, the
        // others name the object and component. In the 1e400 case 89 characters come before the
        // number, so it is reported at column 90. A repeated key is reported where its second copy
        // starts, at column 93.
        const char* Message;
    };
    // The number cases each pass one limit. 1e40 fits a double but not a float, whose largest
    // value is about 3.4e38, so it is refused by the placement. 1e400 does not even fit a double
    // and is refused while reading. 18446744073709551615 is the largest unsigned 64-bit number,
    // about twice the largest signed one, and must not wrap to a negative count.
    const Case cases[] = {
        {"unknown component", R"([{"name": "A", "components": [{"type": "Nope"}]}])",
         "content/scenes/test.json: object 'A': component Nope: unknown component type 'Nope'"},
        {"unknown field", R"([{"name": "A", "components": [{"type": "Spinner", "_sped": 1}]}])",
         "content/scenes/test.json: object 'A', component Spinner: unknown field '_sped' (Spinner has no such field)"},
        {"out of range", R"([{"name": "A", "components": [{"type": "Spinner", "_speed": 12}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_speed' is 12, editor range is 0.1 to 10"},
        {"wrong type", R"([{"name": "A", "components": [{"type": "Spinner", "_count": 2.5}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_count' expects a whole number, got number 2.5"},
        {"list element out of range", R"([{"name": "A", "components": [{"type": "Spinner", "_weights": [0.5, 2]}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_weights' is 2, editor range is 0 to 1"},
        {"missing object", R"([{"name": "A", "components": [{"type": "Spinner", "_target": "ghost"}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_target' references object 'ghost', which does "
         "not exist"},
        {"missing component", R"([{"id": "b", "name": "B"}, {"name": "A", "components": [{"type": "Spinner", "_partner": "b"}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_partner' references object 'b', which has no "
         "component of the field's type"},
        {"missing template", R"([{"name": "A", "components": [{"type": "Spinner", "_spawn": "Nothing"}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_spawn' references template 'Nothing', which "
         "could not be loaded: content/templates/Nothing.json: template 'Nothing' not found"},
        {"missing asset", R"([{"name": "A", "components": [{"type": "Holder", "_settings": "Loud"}]}])",
         "content/scenes/test.json: object 'A', component Holder: field '_settings' references asset 'Loud', which could "
         "not be loaded: content/assets/Loud.json: asset 'Loud' not found"},
        {"repeated id", R"([{"id": "x", "name": "A"}, {"id": "x", "name": "B"}])",
         "content/scenes/test.json: object 'B': repeats id 'x'"},
        {"unknown object key", R"([{"name": "A", "postion": [0, 0, 0]}])",
         "content/scenes/test.json: object 'A': unknown key 'postion'"},
        {"bad placement", R"([{"name": "A", "position": [0, 0]}])",
         "content/scenes/test.json: object 'A': key 'position' expects an array of 3 numbers, got array [0,0]"},
        {"placement too large for a float", R"([{"name": "A", "position": [1e40, 0, 0]}])",
         "content/scenes/test.json: object 'A': key 'position' holds 1e+40, too large for a float"},
        // Numbers a field cannot hold, repeats, an asset key of components only, empty required references.
        {"a whole number beyond 64 signed bits", R"([{"name": "A", "components": [{"type": "Spinner", "_count": 18446744073709551615}]}])",
         "content/scenes/test.json: object 'A', component Spinner: field '_count' expects a whole number, got number "
         "18446744073709551615"},
        {"a number too large for a double", R"([{"name": "A", "components": [{"type": "Spinner", "_speed": 1e400}]}])",
         "content/scenes/test.json:1:90: number 1e400 is too large (beyond the range of a double)"},
        {"a negative one", R"([{"name": "A", "position": [-1e400, 0, 0]}])",
         "content/scenes/test.json:1:58: number -1e400 is too large (beyond the range of a double)"},
        {"a key given twice", R"([{"name": "A", "components": [{"type": "Spinner", "_speed": 1, "_speed": 2}]}])",
         "content/scenes/test.json:1:93: key \"_speed\" is given twice in one object"},
        {"two components of one type", R"([{"name": "A", "components": [{"type": "Spinner"}, {"type": "Spinner"}]}])",
         "content/scenes/test.json: object 'A': component Spinner is given twice; an object holds one component of "
         "this type"},
        {"an asset's enabled flag", R"([{"name": "A", "components": [{"type": "Holder", "_settings": "Quiet"}]}])",
         "content/scenes/test.json: object 'A', component Holder: field '_settings' references asset 'Quiet', which "
         "could not be loaded: content/assets/Quiet.json: asset 'Quiet': unknown field 'enabled' (Settings has no such "
         "field)"},
        {"a required reference left out", R"([{"name": "A", "components": [{"type": "Wired"}]}])",
         "content/scenes/test.json: object 'A', component Wired: field '_needed' is left empty; it must be set"},
        {"a required reference set to null", R"([{"name": "A", "components": [{"type": "Wired", "_needed": null}]}])",
         "content/scenes/test.json: object 'A', component Wired: field '_needed' is left empty; it must be set"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        Write("scenes/test.json", std::string(R"({"scene": "Test", "objects": )") + each.Objects + "}");
        // A new engine for each case, so no scene, template or asset loaded earlier can hide the
        // next fault.
        auto engine = MakeEngine();
        EXPECT_EQ(LoadError(*engine), each.Message);
        EXPECT_EQ(engine->ActiveScene(), nullptr) << "nothing is half-built";
    }
}

TEST_F(ContentLoaderTest, TagsAndLayerNamesComeFromTheProjectSettings) {
    // A layer's number is its position in the list, counted from 0, so "Level" is 2. A plain
    // number is accepted too: the layer 7 below loads although the list has three entries.
    Write("project.json", R"({"tags": ["Ceiling"], "layers": ["Default", "", "Level"]})");
    Write("scenes/test.json", R"({"scene": "Test", "objects": [
        {"name": "Low", "tag": "Ceiling", "layer": "Level"}, {"name": "Me", "tag": "Player", "layer": 7}]})");
    {
        auto engine = MakeEngine();
        engine->Content().RegisterScenes();
        Scene& scene = engine->Scenes().LoadSceneNow("Test");
        EXPECT_EQ(scene.Find("Low")->Tag(), "Ceiling");
        EXPECT_EQ(scene.Find("Low")->Layer(), 2);
        EXPECT_EQ(scene.Find("Me")->Tag(), "Player") << "a built-in tag needs no listing";
        EXPECT_EQ(engine->Content().NameToLayer(""), -1) << "an unnamed layer cannot be named";
    }
    // Both names are near misses of listed ones. They must fail the load and not fall back to a
    // default tag or layer.
    const struct {
        const char* Objects;
        const char* Message;
    } cases[] = {
        {R"([{"name": "A", "tag": "Celing"}])",
         "content/scenes/test.json: object 'A': key 'tag' is 'Celing', which is not a tag of the project "
         "(content/project.json)"},
        {R"([{"name": "A", "layer": "Lvl"}])",
         "content/scenes/test.json: object 'A': key 'layer' is 'Lvl', which is not a layer of the project "
         "(content/project.json)"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Objects);
        // Only the scene file is replaced; project.json from the start of the test stays in force
        // for these cases.
        Write("scenes/test.json", std::string(R"({"scene": "Test", "objects": )") + each.Objects + "}");
        auto engine = MakeEngine();
        EXPECT_EQ(LoadError(*engine), each.Message);
    }
}

TEST_F(ContentLoaderTest, SyntaxErrorNamesLineAndColumn) {
    // The misplaced comma is the 15th character of the second line: two spaces, ten characters of
    // key and colon, a space and the bracket come before it.
    Write("scenes/test.json", "{\"scene\": \"Test\",\n  \"objects\": [,]\n}");
    auto engine = MakeEngine();
    const std::string message = LoadError(*engine);
    // A result of 0 from rfind with start 0 means the message begins with this text. What follows
    // is the parser's own wording and is left open.
    EXPECT_EQ(message.rfind("content/scenes/test.json:2:15: not valid JSON: ", 0), 0u) << message;
}

TEST_F(ContentLoaderTest, AFailedLoadLeavesTheRunningSceneWhole) {
    Write("scenes/good.json", R"({"scene": "Good", "objects": [{"name": "Keep"}]})");
    // The fault sits in the second object, after a valid one, so the loader has already met
    // something it could have built when it fails.
    Write("scenes/test.json", R"({"scene": "Test", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}]})");
    auto engine = MakeEngine();
    engine->Content().RegisterScenes();
    engine->Scenes().LoadSceneNow("Good");
    // Calls the scene manager directly, because LoadError would swallow the exception and always
    // opens Test, while this test needs Good running first.
    EXPECT_THROW(engine->Scenes().LoadSceneNow("Test"), ContentError);
    EXPECT_EQ(engine->ActiveScene()->Name(), "Good");
    EXPECT_NE(engine->ActiveScene()->Find("Keep"), nullptr);
}

TEST_F(ContentLoaderTest, InstantiatesATemplateUnderAParentAndRunsBeforeWakeFirst) {
    // The template sets _speed to 3 where the type's default is 2, so the last check proves that
    // template fields reach the copy.
    Write("templates/Ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "Spinner", "_speed": 3}],
        "children": [{"name": "Eyes"}]}})");
    Write("scenes/test.json", R"({"scene": "Test", "objects": [{"name": "Spawn"}]})");
    auto engine = MakeEngine();
    ASSERT_EQ(LoadError(*engine), "");
    Scene& scene = *engine->ActiveScene();
    // Starts as false, so the test also fails if the callback is never run.
    bool wasDormant = false;
    SceneObject& copy = engine->Content().Instantiate(engine->Content().LoadTemplate("Ghost"), scene,
                                                      scene.Find("Spawn"), [&](SceneObject& root) {
                                                          // The callback gets the finished root while it is
                                                          // still inactive, which lets a caller set it up
                                                          // before its components wake. After Instantiate
                                                          // returns the copy is active.
                                                          wasDormant = !root.ActiveInHierarchy();
                                                      });
    EXPECT_TRUE(wasDormant);
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_EQ(copy.Path(), "Spawn/Ghost");
    EXPECT_NE(copy.FindChild("Eyes"), nullptr);
    EXPECT_FLOAT_EQ(copy.GetComponent<Spinner>()->Speed(), 3.f);
}

TEST_F(ContentLoaderTest, ABrokenTemplateIsReportedWhereItIsReferenced) {
    // A _count of 9 is above the limit of 5. The scene only refers to the template and never
    // copies it, so the reference alone makes the loader read and check it.
    Write("templates/Ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "Spinner", "_count": 9}]}})");
    Write("scenes/test.json", R"({"scene": "Test", "objects": [{"name": "A", "components": [{"type": "Spinner", "_spawn": "Ghost"}]}]})");
    auto engine = MakeEngine();
    // The message joins two places: first the field that refers to the template, then the file,
    // object and field where the fault really is.
    EXPECT_EQ(LoadError(*engine),
              "content/scenes/test.json: object 'A', component Spinner: field '_spawn' references template 'Ghost', which "
              "could not be loaded: content/templates/Ghost.json: object 'Ghost', component Spinner: field '_count' is 9, "
              "editor range is 0 to 5");
}

TEST_F(ContentLoaderTest, ATypeThatAllowsSeveralMayRepeatOnAnObject) {
    // Two Spinners on one object are refused elsewhere in this suite, so repeating is a property
    // of the type. MakeEngine does not register BoxCollider, so it has to come with the engine.
    Write("scenes/test.json", R"({"scene": "Test", "objects": [{"name": "Door", "components": [
        {"type": "BoxCollider", "Size": [2, 3, 0.2]}, {"type": "BoxCollider", "Size": [2, 3, 2], "IsTrigger": true}]}]})");
    auto engine = MakeEngine();
    ASSERT_EQ(LoadError(*engine), "");
    EXPECT_EQ(engine->ActiveScene()->Find("Door")->Components().size(), 2u);
}

TEST_F(ContentLoaderTest, TwoScenesOfOneNameNameBothFiles) {
    // The clash is between the names declared inside the files, not the file names. The error is
    // placed at b.json and points back to a.json.
    Write("scenes/a.json", R"({"scene": "Test", "objects": []})");
    Write("scenes/b.json", R"({"scene": "Test", "objects": [{"name": "B"}]})");
    auto engine = MakeEngine();
    EXPECT_EQ(LoadError(*engine),
              "content/scenes/b.json: declares scene 'Test', which content/scenes/a.json declares too; scene names "
              "must be unique");
}

// Nesting deep enough to take the stack, were anything to recurse down it unchecked.
TEST_F(ContentLoaderTest, DeepNestingFailsWithAClearMessage) {
    // Builds the deep inputs by appending the same text the given number of times; 0 would give an
    // empty string.
    const auto repeat = [](const std::string& text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i) result += text;
        return result;
    };
    // Templates T0 -> T1 -> ... each copying the next, and assets L0 -> L1 -> ... each naming the next.
    constexpr int Chain = 300;
    // Writes T0 to T299 and L0 to L299, each naming the next. The last of each names nothing, so
    // the chains are finite and would load if there were no limit. With 300 links they pass the
    // limit of 256.
    for (int i = 0; i < Chain; ++i) {
        const std::string next = std::to_string(i + 1);
        Write("templates/T" + std::to_string(i) + ".json",
              i + 1 < Chain ? R"({"root": {"template": "T)" + next + R"("}})" : R"({"root": {"name": "End"}})");
        Write("assets/L" + std::to_string(i) + ".json",
              i + 1 < Chain ? R"({"type": "Link", "Next": "L)" + next + R"("})" : R"({"type": "Link"})");
    }
    struct Case {
        const char* Name;
        // A string and not a character pointer, since the deep cases are put together at run time.
        std::string Objects;
        // Here a part of the message is enough. For the assets, L0 to L255 are the 256 allowed
        // links, so L256 is the first one refused and is the one named.
        std::string Message;
    };
    // Objects and arrays both count as levels. In the children case the file's object and the
    // outer array make 2, and each repeat adds 2 in 27 characters: 255 repeats reach level 512 at
    // column 6915, so the next brace fails at 6916. The bad value starts inside 5 levels after 89
    // characters, so its 508th bracket is level 513, at column 597. With 500 brackets the depth is
    // 505, so the text is read and the type error is reported instead.
    const Case cases[] = {
        {"children", "[" + repeat(R"({"name": "A", "children": [)", 20000) + repeat("]}", 20000) + "]",
         "content/scenes/test.json:1:6916: nested deeper than 512 levels"},
        {"a wrong-typed value", R"([{"name": "A", "components": [{"type": "Spinner", "_speed": )" + repeat("[", 100000) +
                                    repeat("]", 100000) + "}]}]",
         "content/scenes/test.json:1:597: nested deeper than 512 levels"},
        {"a value just within the limit",
         R"([{"name": "A", "components": [{"type": "Spinner", "_speed": )" + repeat("[", 500) + repeat("]", 500) + "}]}]",
         "content/scenes/test.json: object 'A', component Spinner: field '_speed' expects a number, got array "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."},
        {"template copies", R"([{"template": "T0"}])",
         "is nested deeper than 256 levels of objects (children and template copies counted together)"},
        {"assets", R"([{"name": "A", "components": [{"type": "Holder", "_link": "L0"}]}])",
         "content/assets/L256.json: asset 'L256' is reached through a chain of more than 256 templates and assets "
         "(starting at 'L0')"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        Write("scenes/test.json", R"({"scene": "Test", "objects": )" + each.Objects + "}");
        auto engine = MakeEngine();
        const std::string message = LoadError(*engine);
        // Cuts the text printed on failure to 600 characters, as the message may quote deeply
        // nested input.
        EXPECT_NE(message.find(each.Message), std::string::npos) << message.substr(0, 600);
        // The inputs run to hundreds of thousands of characters, so a message that quoted the
        // whole value would break this bound. The expected type error shows its array cut off with
        // dots.
        EXPECT_LT(message.size(), 40000u) << "the message stays readable";
    }
}

}  // namespace
}  // namespace hush::engine
