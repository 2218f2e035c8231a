/*
 * Bakes a small level to a navigation mesh file, then loads, spoils or removes that file and
 * checks which mesh the engine ends up with. Bake writes the file and leaves the running mesh
 * alone; Build takes the file if it fits the level and the settings, and otherwise builds from the
 * geometry and logs one reason. Every scene has to be given the baked folder before either call,
 * and the level has to stand before them too. The last test covers which scene names may become
 * file names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/navigation/BakedNavMesh.h"
#include "tests/engine/navigation/NavigationTestScene.h"
#include "tests/support/TestFolder.h"

namespace hush::engine {
namespace {

using testing::NavigationFixture;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, because the iterator of a failed stream is
// at its end from the start.
std::vector<char> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<char>& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on hand for
    // whoever opens the file next.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 30 x 30 floor with a 10 m wall across it at x = wallX, which an agent must walk round.
void Level(NavigationFixture& scene, float wallX = 0.f) {
    scene.Floor();
    // The wall reaches half a metre to each side of wallX and from z = -5 to 5. The floor ends at
    // 15, which leaves a way round at both ends.
    scene.Wall("Wall", {wallX, 0.f, 0.f}, {1.f, 0.f, 10.f});
}

class BakedNavMesh : public ::testing::Test {
protected:
    [[nodiscard]] fs::path File() const { return Folder / "Navigation.navmesh"; }

    // Bakes the level into Folder; the file's bytes.
    std::vector<char> BakeLevel() {
        NavigationFixture scene;
        scene.Nav().SetBakedFolder(Folder);
        Level(scene);
        // Written is demanded, so no file for this same level may be there yet; a second call
        // without removing it would report Unchanged. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        EXPECT_EQ(scene.Nav().Bake(scene.TheScene()), Navigation::BakeResult::Written);
        return ReadBytes(File());
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once.
    [[nodiscard]] static int LinesContaining(const NavigationFixture& scene, const std::string& text) {
        int count = 0;
        for (const LogLine& line : scene.Log.Lines) count += line.Text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    const fs::path Folder = testing::FreshTestFolder("baked-navmesh-");
};

TEST_F(BakedNavMesh, ACurrentFileIsLoadedAndAnswersAsTheBuiltMeshDoes) {
    BakeLevel();
    NavigationFixture built;
    NavigationFixture baked;
    baked.Nav().SetBakedFolder(Folder);
    // Only the baked scene knows the folder, so the other one has to build its mesh from the
    // geometry and serves as the measure.
    for (NavigationFixture* scene : {&built, &baked}) {
        Level(*scene);
        scene->Build();
        ASSERT_TRUE(scene->Nav().HasNavMesh());
    }
    EXPECT_FALSE(built.Nav().MeshIsBaked());
    EXPECT_TRUE(baked.Nav().MeshIsBaked());
    EXPECT_EQ(LinesContaining(baked, "Navigation mesh"), 0);
    EXPECT_EQ(baked.Nav().PolygonCount(), built.Nav().PolygonCount());
    // 22 values each way, from -14 to 13.3, make 484 points, among them a row at x = 0.3 that runs
    // through the wall.
    for (float x = -14.f; x <= 14.f; x += 1.3f) {
        for (float z = -14.f; z <= 14.f; z += 1.3f) {
            const NavMeshHit a = built.Nav().SamplePosition({x, 0.5f, z}, 1.f);
            const NavMeshHit b = baked.Nav().SamplePosition({x, 0.5f, z}, 1.f);
            ASSERT_EQ(a.Hit, b.Hit) << x << ", " << z;
            if (a.Hit) {
                EXPECT_EQ(a.Position, b.Position) << x << ", " << z;
            }
        }
    }
    // An agent walks round the wall step for step alike on both.
    NavMeshAgent& first = built.Agent("Walker", {-5.f, 0.f, 0.f});
    NavMeshAgent& second = baked.Agent("Walker", {-5.f, 0.f, 0.f});
    ASSERT_TRUE(first.SetDestination({5.f, 0.f, 0.f}));
    ASSERT_TRUE(second.SetDestination({5.f, 0.f, 0.f}));
    for (int step = 0; step < 250; ++step) {
        built.Steps(1);
        baked.Steps(1);
        // Compared exactly, since equal mesh data must give equal steps. ASSERT ends the test at
        // the first difference, as each later step would only repeat it.
        ASSERT_EQ(first.GetTransform().Position(), second.GetTransform().Position()) << "step " << step;
    }
    EXPECT_TRUE(NavigationFixture::Arrived(second));
}

TEST_F(BakedNavMesh, BakingRewritesTheFileOnlyWhenTheMeshChanges) {
    const std::vector<char> first = BakeLevel();
    NavigationFixture same;
    same.Nav().SetBakedFolder(Folder);
    Level(same);
    // Another scene object with the same level: what counts is the geometry and the settings, not
    // which scene did the bake.
    EXPECT_EQ(same.Nav().Bake(same.TheScene()), Navigation::BakeResult::Unchanged);
    EXPECT_EQ(ReadBytes(File()), first);

    NavigationFixture moved;
    moved.Nav().SetBakedFolder(Folder);
    Level(moved, 5.f);
    EXPECT_EQ(moved.Nav().Bake(moved.TheScene()), Navigation::BakeResult::Written);
    EXPECT_NE(ReadBytes(File()), first);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
    // Baking leaves the mesh in place alone.
    EXPECT_FALSE(moved.Nav().HasNavMesh());
}

TEST_F(BakedNavMesh, AStaleOrDamagedFileIsNeverUsed) {
    struct Case {
        const char* Name;
        // Changes the baked file (or the level) after the bake.
        std::function<void(const fs::path& file, std::vector<char>& bytes)> Spoil;
        // Where the wall stands when the file is loaded; the bake always has it at 0, so 5 makes
        // the file stale.
        float WallX;
        NavMeshBuildSettings Settings;
        // A part of the log line that tells this case from the others, so a file refused for the
        // wrong reason fails the test.
        std::string Problem;
    };
    NavMeshBuildSettings finer;
    finer.CellSize = 0.3f;
    // Leaves the file whole, for the cases where the level or the settings change instead.
    const auto keep = [](const fs::path&, std::vector<char>&) {};
    const auto rewrite = [](const std::function<void(std::vector<char>&)>& change) {
        // The change is captured by value, because the parameter is gone by the time the returned
        // function is called.
        return [change](const fs::path& file, std::vector<char>& bytes) {
            change(bytes);
            WriteBytes(file, bytes);
        };
    };
    // Each damage is kept small enough to meet one check. Flipping a single bit of the last byte,
    // for example, leaves length and header as they were, so only the checksum can tell.
    const Case cases[] = {
        {"a collider moved since the bake", keep, 5.f, {}, "was baked from other level geometry or settings"},
        {"other build settings", keep, 0.f, finer, "was baked from other level geometry or settings"},
        {"a file cut short in its tile data", rewrite([](std::vector<char>& b) { b.resize(b.size() - 100); }), 0.f,
         {}, "holds "},
        {"a file cut short in its header", rewrite([](std::vector<char>& b) { b.resize(20); }), 0.f, {},
         "is cut short (20 bytes)"},
        {"an empty file", rewrite([](std::vector<char>& b) { b.clear(); }), 0.f, {}, "is cut short (0 bytes)"},
        {"another format version", rewrite([](std::vector<char>& b) { b[8] = 2; }), 0.f, {},
         "has format version 2, not 1"},
        {"a changed byte of tile data", rewrite([](std::vector<char>& b) { b.back() ^= 0x40; }), 0.f, {},
         "is damaged (its checksum does not match)"},
        {"something else under the name", rewrite([](std::vector<char>& b) { b.assign(64, '{'); }), 0.f, {},
         "is no baked navigation mesh"},
        {"whole but no tile data Detour takes",
         [](const fs::path& file, std::vector<char>&) {
             // The key is made from the same level and settings as the scene that will load the
             // file. The junk is encoded properly too, so the file passes the checks before Detour
             // and only its content is refused.
             NavigationFixture scene;
             Level(scene);
             const NavMeshBuildSettings settings;
             const std::vector<std::uint8_t> junk(400, 7);
             const std::vector<std::uint8_t> encoded = EncodeBakedNavMesh(
                 NavMeshKey(NavMeshGeometry::FromScene(scene.TheScene(), settings), settings), junk);
             WriteBytes(file, std::vector<char>(encoded.begin(), encoded.end()));
         },
         0.f, {}, "Detour refused the baked file"},
        {"a folder in the file's place",
         [](const fs::path& file, std::vector<char>&) {
             // The name has to be free before a folder can take it.
             fs::remove(file);
             fs::create_directory(file);
         },
         0.f, {}, "cannot be read"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        std::vector<char> bytes = BakeLevel();
        each.Spoil(File(), bytes);
        NavigationFixture scene;
        scene.Nav().SetBakedFolder(Folder);
        scene.Nav().SetSettings(each.Settings);
        Level(scene, each.WallX);
        scene.Build();
        // Built from the level as it stands: the wall is where it is now.
        ASSERT_TRUE(scene.Nav().HasNavMesh());
        EXPECT_FALSE(scene.Nav().MeshIsBaked());
        // The middle of the wall is half a metre from its nearest side, so a search radius of 0.3
        // finds no mesh there.
        EXPECT_FALSE(scene.Nav().SamplePosition({each.WallX, 0.1f, 0.f}, 0.3f).Hit);
        // The counterpart, a free spot: with the wall moved to 5 it is x = 0, where the baked file
        // still has the wall. A stale mesh would miss here.
        EXPECT_TRUE(scene.Nav().SamplePosition({each.WallX == 0.f ? 5.f : 0.f, 0.1f, 0.f}, 0.3f).Hit);
        EXPECT_EQ(LinesContaining(scene, "Navigation mesh of scene 'Navigation': "), 1);
        EXPECT_EQ(LinesContaining(scene, "; the mesh is built from the level geometry instead"), 1);
        EXPECT_EQ(LinesContaining(scene, each.Problem), 1) << ::testing::PrintToString(scene.Log.Texts());
        // Clears the way for the next BakeLevel, which expects to write a new file. remove_all
        // also takes the folder of the last case.
        fs::remove_all(File());
    }
}

TEST_F(BakedNavMesh, AMissingFileIsBuiltSilentlyAndASceneWithoutMeshLosesItsFile) {
    NavigationFixture unbaked;
    unbaked.Nav().SetBakedFolder(Folder);
    Level(unbaked);
    unbaked.Build();
    EXPECT_TRUE(unbaked.Nav().HasNavMesh());
    EXPECT_FALSE(unbaked.Nav().MeshIsBaked());
    // A level that was never baked is a normal state, so not even a note is logged.
    EXPECT_TRUE(unbaked.Log.Lines.empty()) << ::testing::PrintToString(unbaked.Log.Texts());

    BakeLevel();
    NavigationFixture empty;
    empty.Nav().SetBakedFolder(Folder);
    // This scene has no floor, so there is nothing to bake. The old file is deleted, or it would
    // stay behind for a level it no longer describes.
    EXPECT_EQ(empty.Nav().Bake(empty.TheScene()), Navigation::BakeResult::NoMesh);
    EXPECT_FALSE(fs::exists(File()));
}

TEST(BakedNavMeshNames, OnlyPlainSceneNamesNameAFileInTheFolder) {
    struct Case {
        const char* Name;
        bool Bakeable;
    };
    // Letters, digits, underscore and hyphen pass. A dot or a slash is refused wherever it stands,
    // which keeps the path inside the folder, and so are the empty name and bytes beyond ASCII.
    const Case cases[] = {{"Game", true},    {"Nav_Sandbox-2", true}, {"", false},       {"../Game", false},
                          {"a/b", false},     {"Game.json", false},    {"G\xc3\xa4me", false}, {"..", false}};
    Engine engine;
    engine.GetNavigation().SetBakedFolder("baked");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(IsBakeableSceneName(each.Name), each.Bakeable);
        const fs::path file = engine.GetNavigation().BakedFile(each.Name);
        EXPECT_EQ(file, each.Bakeable ? fs::path("baked") / (std::string(each.Name) + ".navmesh") : fs::path());
    }
    // Without a folder even a good name gives an empty path.
    engine.GetNavigation().SetBakedFolder({});
    EXPECT_TRUE(engine.GetNavigation().BakedFile("Game").empty());
}

}  // namespace
}  // namespace hush::engine
