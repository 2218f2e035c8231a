/*
 * Loads small scenes through a real engine and checks what comes out: cameras, meshes and lights
 * in the render world, glTF files turned into meshes, pictures made or read once, and broken
 * content refused with a message that names the culprit. A fixture test first writes files into
 * its own content folder, then has LoadError register and load the scene named "Test", and only
 * then looks at the engine's libraries and active scene. Content has to be on disk before that
 * load. The glTF files are built in memory by Triangle, with Base64 packing their vertex data. The
 * last test drives a PictureLibrary alone, without an engine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Picture.h"
#include "engine/render/PictureFile.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Image.h"

namespace hush::engine {
namespace {

// Packs each three bytes into 24 bits and writes them as four digits of six bits. A short last
// group is padded with '=': the single byte 0x4D gives the digit values 19 and 16, so "TQ==".
std::string Base64(const std::vector<unsigned char>& bytes) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end count as zero, so a short last group still fills its 24 bits without
        // reading outside the vector.
        const unsigned value = (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += Digits[(value >> 18) & 63];
        text += Digits[(value >> 12) & 63];
        // The third digit carries bits of the second byte and the fourth those of the third, so
        // each gives way to '=' when its byte is absent.
        text += i + 1 < bytes.size() ? Digits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Digits[value & 63] : '=';
    }
    return text;
}

// One triangle in glTF's right-handed space, its positions in a buffer embedded as a data URI; `count` is what the
// accessor claims (more than the buffer holds makes a broken file).
nlohmann::json Triangle(std::size_t count = 3, bool withPositions = true) {
    // Corners (0,0,0), (1,0,0) and (0,1,0): nine floats, 36 bytes, which Base64 turns into 48
    // digits without padding.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<unsigned char> bytes(positions.size() * sizeof(float));
    // Copies the floats as the machine holds them; glTF buffers are little-endian, so this relies
    // on a little-endian host.
    std::memcpy(bytes.data(), positions.data(), bytes.size());
    nlohmann::json attributes = nlohmann::json::object();
    // Without positions the primitive keeps an empty attributes object, so the file is still valid
    // JSON and fails only for the absent POSITION.
    if (withPositions) attributes["POSITION"] = 0;
    // In nlohmann's brace lists, a list made up wholly of pairs that start with a string becomes
    // an object, and one more pair of braces round it makes an array of one object. Dropping a
    // brace level here changes the shape of the document without a compile error.
    return {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}, {"translation", {2, 0, 0}}}}},
        {"meshes", {{{"name", "Tri"}, {"primitives", {{{"attributes", attributes}}}}}}},
        {"buffers", {{{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", bytes.size()}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", count},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}}}},
    };
}

// A content folder of its own per test, holding scenes/test.json and whatever files the test writes beside it.
class RenderContentTest : public ::testing::Test {
protected:
    // The running test's name goes into the path, so tests of this fixture don't share files. The
    // engine is built last, when the folders it is pointed at exist.
    RenderContentTest()
        : _root(std::filesystem::path(::testing::TempDir()) /
                ("hush-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
                "content") {
        // Clears what an interrupted earlier run may have left. The parent goes, since _root
        // itself ends in "content" and the folder named after the test is one level up.
        std::filesystem::remove_all(_root.parent_path());
        std::filesystem::create_directories(_root / "scenes");
        std::filesystem::create_directories(_root / "assets");
        std::filesystem::create_directories(_root / "meshes");
        std::filesystem::create_directories(_root / "pictures");
        EngineOptions options;
        options.ContentRoot = _root;
        _engine = std::make_unique<Engine>(options);
    }
    ~RenderContentTest() override {
        // Members are destroyed only after this body, so without the reset the engine would
        // outlive its content folder.
        _engine.reset();
        std::filesystem::remove_all(_root.parent_path());
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following load reads it. The folder must exist already, as a stream doesn't create one.
    void Write(const std::string& file, const std::string& text) { std::ofstream(_root / file) << text; }
    // Takes the text of a JSON array and wraps it under the scene name that LoadError asks for.
    // Each call replaces the previous scene.
    void WriteScene(const std::string& objects) {
        Write("scenes/test.json", R"({"scene": "Test", "objects": )" + objects + "}");
    }
    // The load's error message, or "" when it loaded.
    std::string LoadError() {
        // Only ContentError becomes text; an exception of another type escapes and fails the test,
        // so a load can't pass by failing in an unexpected way.
        try {
            _engine->Content().RegisterScenes();
            _engine->Scenes().LoadSceneNow("Test");
        } catch (const ContentError& error) {
            return error.what();
        }
        return "";
    }
    // The mesh name is pasted into the JSON as it stands, so it must hold no quotes or
    // backslashes.
    std::string MeshScene(const std::string& mesh) {
        WriteScene(R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": ")" + mesh + R"("}]}])");
        return LoadError();
    }

    std::filesystem::path _root;
    std::unique_ptr<Engine> _engine;
};

TEST_F(RenderContentTest, AuthoredCameraMeshAndLightsJoinTheRenderWorldWhileActive) {
    // The scene refers to this material as "Stone", the file's name without folder or extension.
    Write("assets/Stone.json",
          R"({"type": "Material", "Color": [0.5, 0.4, 0.3, 1], "Noise": 0.5, "Emission": "#102030"})");
    WriteScene(R"([
        {"name": "Eye", "components": [{"type": "Camera", "FieldOfView": 70, "FarClipPlane": 50}]},
        {"name": "Crate", "components": [{"type": "MeshRenderer", "Mesh": "Box", "Material": "Stone", "Size": [2, 1, 1]}]},
        {"name": "Torch", "components": [{"type": "Light", "Type": "Spot", "SpotAngle": 30, "Range": 12}]},
        {"name": "Lamp", "active": false, "components": [{"type": "Light"}]}
    ])");
    ASSERT_EQ(LoadError(), "");
    // Held by reference, so the checks further down see the same world after objects are switched
    // on, off or destroyed.
    const RenderWorld& world = _engine->Rendering();
    ASSERT_EQ(world.Cameras().size(), 1u);
    EXPECT_FLOAT_EQ(world.MainCamera()->FieldOfView, 70.f);
    ASSERT_EQ(world.Meshes().size(), 1u);
    const MeshRenderer& crate = *world.Meshes().front();
    ASSERT_NE(crate.Material, nullptr);
    EXPECT_FLOAT_EQ(crate.Material->Noise, 0.5f);
    // The last pair of "#102030" is blue: 0x30 is 48, and 48 / 255 is about 0.188.
    EXPECT_NEAR(crate.Material->Emission.b, 0x30 / 255.f, 1e-6f);
    EXPECT_EQ(crate.Size, glm::vec3(2.f, 1.f, 1.f));
    ASSERT_EQ(world.Lights().size(), 1u) << "the inactive lamp is not lit";
    EXPECT_EQ(world.Lights().front()->Type, LightType::Spot);

    Scene& scene = *_engine->ActiveScene();
    // No frame runs between SetActive and the check, so leaving and joining the render world must
    // take effect at once.
    scene.Find("Crate")->SetActive(false);
    EXPECT_TRUE(world.Meshes().empty());
    scene.Find("Lamp", true)->SetActive(true);
    EXPECT_EQ(world.Lights().size(), 2u);
    scene.Destroy(*scene.Find("Eye"));
    // The camera's absence is checked only after a frame has run, unlike the switches above.
    _engine->Frame(0.02f);
    EXPECT_TRUE(world.Cameras().empty()) << "a destroyed camera leaves the render world";
}

// Each case loads one faulty scene and looks for fragments of the message, so the wording between
// the fragments stays free.
TEST_F(RenderContentTest, ABadMeshPictureOrFieldFailsTheLoadNamingFileAndField) {
    std::ofstream(_root / "meshes" / "broken.gltf") << "{ this is not json";
    // Claims 30 positions of 12 bytes, 360 in all, over a buffer of 36.
    std::ofstream(_root / "meshes" / "short.gltf") << Triangle(30).dump();
    std::ofstream(_root / "meshes" / "empty.gltf") << Triangle(3, false).dump();
    std::ofstream(_root / "pictures" / "junk.png") << "not a png";
    // This asset lies in the folder during every case, yet the cases that don't use it must still
    // report their own fault.
    Write("assets/Painted.json", R"({"type": "Material", "Picture": "pictures/gone.png"})");
    struct Case {
        const char* What;
        std::string Objects;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"a glTF file that is not there",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "meshes/gone.gltf"}]}])",
         {"scenes/test.json: object 'Prop', component MeshRenderer: field 'Mesh'", "meshes/gone.gltf",
          "does not exist"}},
        {"a glTF file that is not JSON",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "meshes/broken.gltf"}]}])",
         {"field 'Mesh'", "meshes/broken.gltf: is not a glTF file it can read"}},
        {"an accessor that runs past its buffer",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "meshes/short.gltf"}]}])",
         {"field 'Mesh'", "meshes/short.gltf", "POSITION: reads past the end of its buffer"}},
        {"a primitive without positions",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "meshes/empty.gltf"}]}])",
         {"field 'Mesh'", "meshes/empty.gltf", "has no POSITION"}},
        {"a mesh name that is neither a shape nor a file",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "Teapot"}]}])",
         {"field 'Mesh'",
          "mesh 'Teapot' is neither a shape (Box, Plane, Quad, Sphere, Capsule, Cylinder) nor a glTF file"}},
        {"a mesh file outside the content folder",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Mesh": "../../etc/x.gltf"}]}])",
         {"field 'Mesh'", "is not a file inside the content folder"}},
        {"an image's picture file that is not there",
         R"([{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "Picture": "pictures/none.png"}]}])",
         {"object 'Icon', component Image: field 'Picture'", "pictures/none.png does not exist"}},
        {"an image's picture file that is no picture",
         R"([{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "Picture": "pictures/junk.png"}]}])",
         {"field 'Picture'", "pictures/junk.png: is not a picture it can read"}},
        {"a material whose picture is missing",
         R"([{"name": "Prop", "components": [{"type": "MeshRenderer", "Material": "Painted"}]}])",
         {"field 'Material'", "asset 'Painted': field 'Picture'", "pictures/gone.png does not exist"}},
        {"a light of no known type",
         R"([{"name": "Lamp", "components": [{"type": "Light", "Type": "Sun"}]}])",
         {"object 'Lamp', component Light: field 'Type' expects \"Point\" or \"Spot\", got string \"Sun\""}},
        {"a camera whose far plane is not beyond its near one",
         R"([{"name": "Eye", "components": [{"type": "Camera", "NearClipPlane": 5, "FarClipPlane": 2}]}])",
         {"object 'Eye', component Camera: field 'FarClipPlane' is 2, not beyond NearClipPlane 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EngineOptions options;
        options.ContentRoot = _root;
        // A fresh engine for each case, so no scene registered or loaded by the previous one
        // carries over.
        _engine = std::make_unique<Engine>(options);
        WriteScene(c.Objects);
        const std::string error = LoadError();
        // Had the load succeeded, the error would be empty and none of the fragments found, so a
        // missing failure is caught here too.
        for (const std::string& expected : c.Expected) EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(_engine->ActiveScene(), nullptr) << "nothing of a failed scene is built";
    }
}

// The triangle is written without normals or indices, so both must come from the loader. Mirrored,
// its edges from the first corner are (-1,0,0) and (0,1,0), whose plain cross product is (0,0,-1);
// the normal expected below is the opposite, as the left-handed winding demands.
TEST_F(RenderContentTest, AGltfMeshIsMirroredIntoTheEnginesLeftHandedSpaceWithItsNodeTransform) {
    std::ofstream(_root / "meshes" / "tri.gltf") << Triangle().dump();
    ASSERT_EQ(MeshScene("meshes/tri.gltf"), "");
    const auto mesh = _engine->Meshes().Get("meshes/tri.gltf");
    ASSERT_EQ(mesh->Vertices.size(), 3u);
    ASSERT_EQ(mesh->Indices.size(), 3u);
    // glTF's +X is the engine's -X; the node's translation of 2 along it comes along.
    EXPECT_EQ(mesh->Vertices[0].Position, glm::vec3(-2.f, 0.f, 0.f));
    // The corner at x = 1 moves by 2 to 3 and is then mirrored to -3.
    EXPECT_EQ(mesh->Vertices[1].Position, glm::vec3(-3.f, 0.f, 0.f));
    // Mirroring swaps the ends of the x range: 2 to 3 becomes -3 to -2, so the bounds have to be
    // taken from the converted positions.
    EXPECT_EQ(mesh->BoundsMin, glm::vec3(-3.f, 0.f, 0.f));
    EXPECT_EQ(mesh->BoundsMax, glm::vec3(-2.f, 1.f, 0.f));
    // Without normals in the file the face's own is worked out: glTF's front (+Z, towards a viewer in front) stays
    // the front after mirroring.
    for (const MeshVertex& vertex : mesh->Vertices) EXPECT_NEAR(vertex.Normal.z, 1.f, 1e-5f);
    EXPECT_EQ(_engine->Meshes().Get("meshes/tri.gltf"), mesh) << "read once, then kept";
}

TEST_F(RenderContentTest, PicturesAreMadeByCodeOrReadFromFilesOnceEach) {
    int made = 0;
    // Counts its own runs, which tells a picture made once and kept from one made again for each
    // use.
    _engine->Pictures().Register("ui/Dot", [&made] {
        ++made;
        return Picture(4, 4, Color::White());
    });
    Picture file(3, 2, Color{0.f, 1.f, 0.f, 1.f});
    // One red pixel in the last column of the bottom row of an uneven 3 by 2 picture: flipped rows
    // would bring it back at (2, 0), and swapped sides would show in the width and height.
    file.Set(2, 1, Color::Red());
    WritePng(_root / "pictures" / "small.png", file);
    WriteScene(R"([{"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image", "Picture": "ui/Dot"}]},
                   {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image", "Picture": "ui/Dot"}]},
                   {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image", "Picture": "pictures/small.png"}]}])");
    ASSERT_EQ(LoadError(), "");
    EXPECT_EQ(made, 0) << "a picture the game makes is made when first drawn: a headless run never makes it";
    (void)_engine->Pictures().Get("ui/Dot");
    // The second request for the same name; the count of one below shows that it was answered from
    // the first.
    EXPECT_EQ(_engine->Pictures().Get("ui/Dot")->Width, 4);
    EXPECT_EQ(made, 1);
    const auto read = _engine->Pictures().Get("pictures/small.png");
    ASSERT_EQ(read->Width, 3);
    ASSERT_EQ(read->Height, 2);
    EXPECT_EQ(read->At(2, 1), Color::Red()) << "rows from the top down, as written";
    EXPECT_EQ(read->At(0, 0), (Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(_engine->ActiveScene()->Find("C")->GetComponent<Image>()->Picture.Name, "pictures/small.png");
}

// Made ahead by a renderer with time to spare: each picture by code once, in name order, skipping those already made,
// passing over one whose generator fails (which Get still reports), and nothing more once all are made.
TEST(PictureLibrary, MakeNextMakesEachPictureByCodeOnceAheadOfItsUse) {
    PictureLibrary pictures(std::filesystem::temp_directory_path());
    // A name enters the map only when its generator runs, so comparing whole maps also proves that
    // no other picture was made.
    std::map<std::string, int> made;
    // Each generator keeps its own copy of the name, since the parameter is gone once dot returns,
    // while all of them count into the one shared map.
    const auto dot = [&made](std::string name) {
        return [&made, name] {
            ++made[name];
            return Picture(2, 2, Color::White());
        };
    };
    // Registered out of alphabetical order, so making them in name order can't be mistaken for the
    // order of registration.
    pictures.Register("b", dot("b"));
    pictures.Register("a", dot("a"));
    pictures.Register("d", dot("d"));
    // The return type is spelled out because a body that only throws would otherwise be deduced to
    // return void.
    pictures.Register("c", []() -> Picture { throw std::runtime_error("the brush broke"); });
    (void)pictures.Get("b");
    EXPECT_TRUE(pictures.MakeNext());
    EXPECT_EQ(made, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));
    // A failed generator still counts as a step taken, so a caller looping until false goes on to
    // the pictures after it.
    EXPECT_TRUE(pictures.MakeNext()) << "b is made already: c is next, and fails";
    // Reaches d, which shows that the failed c isn't tried again and doesn't block the rest.
    EXPECT_TRUE(pictures.MakeNext());
    EXPECT_EQ(made["d"], 1);
    // False although c was never made: a failure is not kept as work left over, and asking again
    // changes nothing.
    EXPECT_FALSE(pictures.MakeNext());
    EXPECT_FALSE(pictures.MakeNext());
    (void)pictures.Get("a");
    (void)pictures.Get("d");
    EXPECT_EQ(made, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"d", 1}})) << "each made once";
    // The exception that MakeNext swallowed reaches the caller who asks for the picture itself.
    EXPECT_THROW((void)pictures.Get("c"), std::runtime_error);
}

}  // namespace
}  // namespace hush::engine
