/*
 * Turns level triangles into the bytes of a single Detour tile. Recast voxelises the triangles,
 * filters and shrinks the walkable space and cuts it into regions, contours and polygons, which
 * Detour then packs. The stages must run in this order, as each reads what earlier ones left in
 * RecastParts. A failing stage returns an error naming it, while input without geometry or without
 * walkable ground gives an empty result and no error.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace hush::engine {

namespace {

// Recast's objects are made and freed by its own functions.
struct RecastParts {
    // These start out empty; the build stages fill them.
    rcHeightfield* Solid = rcAllocHeightfield();
    rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
    rcContourSet* Contours = rcAllocContourSet();
    rcPolyMesh* Mesh = rcAllocPolyMesh();
    rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();

    RecastParts() = default;
    // A copy would free the same Recast objects a second time.
    RecastParts(const RecastParts&) = delete;
    RecastParts& operator=(const RecastParts&) = delete;
    // Runs on every return from the build, so a failing stage needs no cleanup of its own.
    ~RecastParts() {
        rcFreePolyMeshDetail(Detail);
        rcFreePolyMesh(Mesh);
        rcFreeContourSet(Contours);
        rcFreeCompactHeightfield(Compact);
        rcFreeHeightField(Solid);
    }
};

// The stage is worded to fit the sentence, as in "the contours"; the result carries no tile data.
NavMeshBuildResult Failed(const char* stage) {
    NavMeshBuildResult result;
    result.Error = std::string("the navigation mesh could not be built: ") + stage + " failed";
    return result;
}

}  // namespace

NavMeshBuildResult BuildNavMeshData(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    if (geometry.Empty()) return {};
    // Vertices are flat x, y, z triples, so 12 floats make 4 vertices.
    const int vertexCount = static_cast<int>(geometry.Vertices.size() / 3);
    const int triangleCount = geometry.TriangleCount();

    rcConfig config{};
    config.cs = settings.CellSize;
    config.ch = settings.CellHeight;
    config.walkableSlopeAngle = settings.AgentMaxSlope;
    // Metres become whole cells on the cautious side: height rounds up and climb down. With cells
    // 0.25 m high, 1.8 m needs 8 layers and a climb of 0.4 m allows 1.
    config.walkableHeight = static_cast<int>(std::ceil(settings.AgentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.AgentMaxClimb / config.ch));
    // Rounds up too, but the small allowance keeps a quotient such as 3.00001, off only by float
    // error, at 3 cells instead of 4.
    config.walkableRadius = static_cast<int>(std::ceil(settings.AgentRadius / config.cs - 1e-4f));
    config.maxEdgeLen = static_cast<int>(12.f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Region limits count cells, not metres: with 0.25 m cells, 64 cells are 4 square metres.
    // Smaller isolated regions are dropped, and those under the merge limit join a neighbour where
    // they can.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    // Detour's polygons hold at most 6 vertices, and it refuses tile data made with more.
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = 6.f * config.cs;
    config.detailSampleMaxError = config.ch;
    // The floor below only ever lowers the bottom, so no geometry falls under the grid: with
    // layers of 0.25 m, -0.3 becomes -0.5 and a floor at 0 lies exactly 2 layers up.
    rcCalcBounds(geometry.Vertices.data(), vertexCount, config.bmin, config.bmax);
    // Voxel layers at whole multiples of the cell height in the world, so floors at round heights come out exact.
    config.bmin[1] = std::floor(config.bmin[1] / config.ch) * config.ch;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

    // Recast's logging and timers are off, so the stage name in the error is what tells a caller
    // where a build stopped.
    rcContext context(false);
    RecastParts parts;
    if (!rcCreateHeightfield(&context, *parts.Solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                             config.ch))
        return Failed("the heightfield");
    // Areas start from the geometry's own marks (obstacle tops are never walkable), then steep faces are cleared.
    std::vector<unsigned char> areas(geometry.Walkable.begin(), geometry.Walkable.end());
    // Recast reads areas by triangle index, so the geometry must carry one mark per triangle.
    for (unsigned char& area : areas) area = area ? RC_WALKABLE_AREA : RC_NULL_AREA;
    rcClearUnwalkableTriangles(&context, config.walkableSlopeAngle, geometry.Vertices.data(), vertexCount,
                               geometry.Triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.Vertices.data(), vertexCount, geometry.Triangles.data(), areas.data(),
                              triangleCount, *parts.Solid, config.walkableClimb))
        return Failed("rasterising");
    // This filter can mark low spans walkable, so it runs before the ledge filter, whose work it
    // could otherwise undo. All three change the solid field and must finish before the compact
    // one is built from it.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *parts.Solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *parts.Solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *parts.Solid);

    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *parts.Solid,
                                   *parts.Compact))
        return Failed("the compact heightfield");
    // Pulls the walkable area in by the agent's radius, so a path for the agent's centre keeps its
    // body clear of walls and edges.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *parts.Compact)) return Failed("eroding");
    // The region stage grows its regions from this distance field, which must describe the area
    // already eroded.
    if (!rcBuildDistanceField(&context, *parts.Compact)) return Failed("the distance field");
    if (!rcBuildRegions(&context, *parts.Compact, 0, config.minRegionArea, config.mergeRegionArea))
        return Failed("the regions");
    if (!rcBuildContours(&context, *parts.Compact, config.maxSimplificationError, config.maxEdgeLen, *parts.Contours))
        return Failed("the contours");
    if (!rcBuildPolyMesh(&context, *parts.Contours, config.maxVertsPerPoly, *parts.Mesh)) return Failed("the polygons");
    // Adds height samples, so that the surface follows the ground more closely than the flat
    // polygons do.
    if (!rcBuildPolyMeshDetail(&context, *parts.Mesh, *parts.Compact, config.detailSampleDist,
                               config.detailSampleMaxError, *parts.Detail))
        return Failed("the detail mesh");

    rcPolyMesh& mesh = *parts.Mesh;
    // Ground that is all too steep or too narrow is no failure. Returning here also matters
    // because Detour refuses a tile without polygons, which would then be reported as an error.
    if (mesh.npolys == 0) return {};
    // Recast leaves every flag 0, which no query filter accepts.
    for (int i = 0; i < mesh.npolys; ++i) {
        if (mesh.areas[i] == RC_WALKABLE_AREA) mesh.flags[i] = WalkPolyFlag;
    }

    // The parameters only borrow the arrays held by the Recast objects, so those must live until
    // the tile data is made.
    dtNavMeshCreateParams params{};
    params.verts = mesh.verts;
    params.vertCount = mesh.nverts;
    params.polys = mesh.polys;
    params.polyAreas = mesh.areas;
    params.polyFlags = mesh.flags;
    params.polyCount = mesh.npolys;
    params.nvp = mesh.nvp;
    params.detailMeshes = parts.Detail->meshes;
    params.detailVerts = parts.Detail->verts;
    params.detailVertsCount = parts.Detail->nverts;
    params.detailTris = parts.Detail->tris;
    params.detailTriCount = parts.Detail->ntris;
    // These are metres, unlike the cell counts in the config; the mesh's vertices are in cells,
    // and cs and ch below let Detour convert them.
    params.walkableHeight = settings.AgentHeight;
    params.walkableRadius = settings.AgentRadius;
    params.walkableClimb = settings.AgentMaxClimb;
    std::memcpy(params.bmin, mesh.bmin, sizeof params.bmin);
    std::memcpy(params.bmax, mesh.bmax, sizeof params.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    // The bounding volume tree lets queries find nearby polygons without testing every one in the
    // tile.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return Failed("Detour's tile data");
    NavMeshBuildResult result;
    // The bytes are copied out because Detour allocated the buffer with its own allocator and it
    // has to go back through dtFree.
    result.Data.assign(data, data + size);
    result.Polygons = mesh.npolys;
    dtFree(data);
    return result;
}

}  // namespace hush::engine
