// The content loader, over a whole content folder made from one input: any folder loads, or fails with a
// ContentError, never a crash; a scene that loads composes, runs a frame and can be snapshotted.
//
// The input is the folder's files one after another, each after a line "@@ <path>" ("@@ scenes/a.json",
// "@@ templates/Ghost.json", "@@ assets/Quiet.json", "@@ project.json"); text before the first such line is
// scenes/fuzz.json. Paths of any other shape are skipped, so nothing is written outside the scratch folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/Snapshot.h"
#include "composition/GameRegistration.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/FakeSdks.h"

namespace {

bool IsSafePath(std::string_view path) {
    if (path == "project.json") return true;
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view folder = path.substr(0, slash);
    std::string_view name = path.substr(slash + 1);
    if (folder != "scenes" && folder != "templates" && folder != "assets") return false;
    if (name.size() <= 5 || name.substr(name.size() - 5) != ".json") return false;
    name.remove_suffix(5);
    if (name.size() > 40) return false;
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    return true;
}

void WriteFolder(const std::filesystem::path& root, std::string_view input) {
    std::string_view path = "scenes/fuzz.json";
    std::string_view rest = input;
    for (;;) {
        // A body runs to the next header line or the end.
        const std::size_t header = rest.starts_with("@@ ") ? 0 : rest.find("\n@@ ");
        const std::string_view body = rest.substr(0, header);
        if (!body.empty() && IsSafePath(path)) hush::fuzz::WriteFile(root / std::string(path), body);
        if (header == std::string_view::npos) return;
        rest.remove_prefix(header + (rest[header] == '\n' ? 4 : 3));
        const std::size_t lineEnd = rest.find('\n');
        path = rest.substr(0, lineEnd);
        if (lineEnd == std::string_view::npos) return;
        rest.remove_prefix(lineEnd + 1);
    }
}

// One engine for the whole fuzzing run, as one long run of the game loads scene after scene: making an engine per
// input (its physics world above all) would cost most of the time.
struct World {
    World() : Engine(hush::engine::EngineOptions{}) {
        Engine.AddAppInstaller(std::make_unique<hush::testing::FakePlatformInstaller>(Analytics, Ads));
        hush::RegisterGame(Engine);
        Engine.StartAppContainer();
    }
    hush::testing::FakeAnalyticsSdk Analytics;
    hush::testing::FakeAdsSdk Ads;
    hush::engine::Engine Engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: libFuzzer ends the process without unwinding.
    static World* const world = new World();
    hush::engine::Engine& engine = world->Engine;

    const auto root = hush::fuzz::FreshScratch() / "content";
    std::filesystem::create_directories(root / "scenes");
    WriteFolder(root, hush::fuzz::AsText(data, size));

    hush::engine::ContentLoader loader(engine, root);
    // Whatever happens below, no scene of this input outlives its loader, and no registration keeps it.
    struct Forget {
        hush::engine::Engine& Engine;
        const hush::engine::ContentLoader& Loader;
        ~Forget() {
            Engine.Scenes().UnloadActiveScene();
            for (const std::string& name : Loader.SceneNames()) {
                Engine.Scenes().Register(name, [](hush::engine::Scene&) { throw std::runtime_error("gone"); });
            }
        }
    } forget{engine, loader};
    try {
        loader.RegisterScenes();
        loader.CheckAll();
    } catch (const hush::engine::ContentError&) {
        return 0;
    }
    // Everything was checked: every scene must now load, compose and run.
    for (const std::string& name : loader.SceneNames()) {
        engine.Scenes().LoadSceneNow(name);
        engine.Frame(0.02f);
        if (const hush::engine::Scene* active = engine.ActiveScene()) (void)hush::app::SnapshotObjects(*active);
    }
    return 0;
}
