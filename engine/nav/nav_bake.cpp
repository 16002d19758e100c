/*
 * Turns level geometry into tiled Detour navigation data and keeps the result in cache files.
 * bake_tiles checks the input, sorts triangles, volumes and links into tiles, then lets worker
 * threads run build_tile on one tile index after another; they only read the common Shared data
 * and each writes to its own output slot. The baked bytes go to make_nav_mesh, which builds a live
 * dtNavMesh, or to save_cache. load_cache accepts a file only if its checksum, format and key
 * match, so the key must come from bake_key with the same geometry and settings.
 */
#include "engine/nav/nav_bake.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "engine/core/log.h"

namespace eng::nav_detail {
namespace {

// Eight plain characters without a terminating zero, so sizeof gives exactly the bytes written and
// compared.
constexpr char kMagic[8] = {'L', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// Goes into the file header and into bake_key, so raising it rejects every older cache file. Raise
// it when the file layout or the bake steps change.
constexpr uint32_t kFormat = 1;
// Recast area of a walkable triangle of area a is a + 1; RC_NULL_AREA blocks.
constexpr unsigned char recast_area(int area) { return static_cast<unsigned char>(area + 1); }

// Running 64-bit hash: each byte is xored in first, then the sum is multiplied, with overflow
// wrapping. Keys and file checksums both depend on the constants, so changing them invalidates
// existing caches.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the object's raw bytes, so T must have no padding. Floats compare by bits here: 0.0 and
  // -0.0 give different hashes.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

// The whole map's cell grid, without tile borders. Height and tiles_y run along world z, not up.
struct Grid {
  float bmin[3], bmax[3];
  int width = 0, height = 0;  // cells
  int tiles_x = 0, tiles_y = 0;
  int border = 0;
  float tile_world = 0.0f;
};

// Everything one tile build reads, shared by the worker threads.
struct Shared {
  // Borrowed from bake_tiles' caller, as is the settings pointer below; both must outlive the
  // worker threads.
  const NavGeometry* geometry;
  const NavBakeSettings* s;
  Grid grid;
  rcConfig base{};
  std::vector<unsigned char> areas;             // per triangle, Recast ids
  std::vector<std::vector<int>> tile_tris;       // triangle indices per tile
  std::vector<std::vector<int>> tile_volumes;    // volume indices per tile
  std::vector<std::vector<int>> tile_links;      // links starting in each tile
  int max_polys = 0;
};

// Owns the Recast objects of one tile, so each early return in build_tile frees whatever was built
// so far. The rcFree functions accept null.
struct RecastTile {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastTile() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Builds one tile; an empty result means nothing walkable there.
bool build_tile(const Shared& sh, int tx, int ty, BakedTile& out, int& polygons, std::string& error) {
  // Tiles are stored row by row: with 5 tiles per row, tile (2, 3) is at 3 * 5 + 2 = 17.
  const auto& tris = sh.tile_tris[ty * sh.grid.tiles_x + tx];
  if (tris.empty()) return true;
  // Logging is off in this context because tiles are built on several threads.
  rcContext ctx(false);
  rcConfig cfg = sh.base;
  const float ts = sh.grid.tile_world;
  // The tile box grows by the border on all four sides, so that erosion and regions near the edge
  // see the neighbouring geometry. With 0.25 cells, 64-cell tiles and a border of 6, tile 1 runs
  // from 16 - 1.5 to 32 + 1.5 past the origin: 19 units, or the 76 cells of cfg.width.
  cfg.bmin[0] = sh.grid.bmin[0] + tx * ts - cfg.borderSize * cfg.cs;
  cfg.bmin[1] = sh.grid.bmin[1];
  cfg.bmin[2] = sh.grid.bmin[2] + ty * ts - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = sh.grid.bmin[0] + (tx + 1) * ts + cfg.borderSize * cfg.cs;
  cfg.bmax[1] = sh.grid.bmax[1];
  cfg.bmax[2] = sh.grid.bmin[2] + (ty + 1) * ts + cfg.borderSize * cfg.cs;

  RecastTile t;
  t.hf = rcAllocHeightfield();
  if (!t.hf || !rcCreateHeightfield(&ctx, *t.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for a heightfield";
    return false;
  }
  std::vector<int> idx;
  std::vector<unsigned char> areas;
  idx.reserve(tris.size() * 3);
  areas.reserve(tris.size());
  // Only the index list is cut down to this tile; the indices still refer to the full vertex
  // array, which is passed whole. Blocked triangles go in too, since they can still obstruct.
  for (int ti : tris) {
    const auto& tri = sh.geometry->triangles[ti];
    idx.insert(idx.end(), {int(tri.x), int(tri.y), int(tri.z)});
    areas.push_back(sh.areas[ti]);
  }
  const auto& verts = sh.geometry->vertices;
  if (!rcRasterizeTriangles(&ctx, &verts[0].x, int(verts.size()), idx.data(), areas.data(),
                            int(tris.size()), *t.hf, cfg.walkableClimb)) {
    error = "rasterising failed";
    return false;
  }
  // This filter can make spans walkable again, so it runs before the two that take walkability
  // away.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.hf);

  t.chf = rcAllocCompactHeightfield();
  if (!t.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.hf, *t.chf)) {
    error = "out of memory for a compact heightfield";
    return false;
  }
  // Not needed once the compact form exists; freeing it now lowers peak memory while several tiles
  // are in progress. The pointer is cleared so the destructor does not free it twice.
  rcFreeHeightField(t.hf);
  t.hf = nullptr;
  if (t.chf->spanCount == 0) return true;

  // Areas first, then erosion, so obstacles grow by the agent radius too.
  for (int vi : sh.tile_volumes[ty * sh.grid.tiles_x + tx]) {
    const NavVolume& v = sh.geometry->volumes[vi];
    std::vector<float> pts;
    // A footprint point is 2D, its y being world z. The 0 is a placeholder for height, which comes
    // from min_y and max_y instead.
    for (auto p : v.footprint) pts.insert(pts.end(), {p.x, 0.0f, p.y});
    unsigned char a = v.area == kNavAreaNotWalkable ? RC_NULL_AREA : recast_area(v.area);
    // Volumes are applied in index order, so a later one repaints the area of an earlier one where
    // they overlap. Recast skips cells that are already blocked, so those stay blocked.
    rcMarkConvexPolyArea(&ctx, pts.data(), int(v.footprint.size()), v.min_y, v.max_y, a, *t.chf);
  }
  // The order matters: the distance field must describe the eroded area, and regions grow from the
  // distance field. Border cells are kept out of the normal regions, so they yield no polygons.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.chf) || !rcBuildDistanceField(&ctx, *t.chf) ||
      !rcBuildRegions(&ctx, *t.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "building regions failed";
    return false;
  }
  t.cset = rcAllocContourSet();
  if (!t.cset || !rcBuildContours(&ctx, *t.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.cset)) {
    error = "building contours failed";
    return false;
  }
  if (t.cset->nconts == 0) return true;
  t.pmesh = rcAllocPolyMesh();
  if (!t.pmesh || !rcBuildPolyMesh(&ctx, *t.cset, cfg.maxVertsPerPoly, *t.pmesh)) {
    error = "building polygons failed";
    return false;
  }
  t.dmesh = rcAllocPolyMeshDetail();
  if (!t.dmesh || !rcBuildPolyMeshDetail(&ctx, *t.pmesh, *t.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *t.dmesh)) {
    error = "building detail meshes failed";
    return false;
  }
  rcPolyMesh& pm = *t.pmesh;
  if (pm.npolys == 0) return true;
  // Each polygon index must fit the bits bake_tiles set aside for it, and Detour takes fewer than
  // 0xffff vertices per tile.
  if (pm.nverts >= 0xffff || pm.npolys > sh.max_polys) {
    error = fmt::format("{} polygons (at most {}): use smaller tiles", pm.npolys, sh.max_polys);
    return false;
  }
  std::vector<unsigned short> flags(pm.npolys);
  // Undoes the + 1 of recast_area and gives each polygon one flag bit for its area, so queries can
  // filter by area: Recast id 4 becomes area 3 with flag 8.
  for (int i = 0; i < pm.npolys; ++i) {
    int area = std::clamp(int(pm.areas[i]) - 1, 0, kNavAreaCount - 1);
    pm.areas[i] = static_cast<unsigned char>(area);
    flags[i] = static_cast<unsigned short>(1u << area);
  }
  // Holds only pointers into the Recast meshes and the local vectors, so all of them must stay
  // alive until dtCreateNavMeshData has copied the data.
  dtNavMeshCreateParams p{};
  p.verts = pm.verts;
  p.vertCount = pm.nverts;
  p.polys = pm.polys;
  p.polyAreas = pm.areas;
  p.polyFlags = flags.data();
  p.polyCount = pm.npolys;
  p.nvp = pm.nvp;
  p.detailMeshes = t.dmesh->meshes;
  p.detailVerts = t.dmesh->verts;
  p.detailVertsCount = t.dmesh->nverts;
  p.detailTris = t.dmesh->tris;
  p.detailTriCount = t.dmesh->ntris;
  // Links starting in this tile.
  std::vector<float> link_verts, link_radii;
  std::vector<unsigned short> link_flags;
  std::vector<unsigned char> link_areas, link_dirs;
  std::vector<unsigned int> link_ids;
  // Link ends given on the ground are lifted onto the voxel floor the mesh was built from.
  auto floor_at = [&](glm::vec3 p) {
    const rcCompactHeightfield& chf = *t.chf;
    const int cx = int(std::floor((p.x - chf.bmin[0]) / chf.cs));
    const int cz = int(std::floor((p.z - chf.bmin[2]) / chf.cs));
    // A link may end in a far tile, outside this heightfield; that end keeps its given height.
    if (cx < 0 || cz < 0 || cx >= chf.width || cz >= chf.height) return p.y;
    const rcCompactCell& c = chf.cells[cx + cz * chf.width];
    // Takes the floor nearest to p.y, if it is closer than the climb height plus one cell;
    // otherwise p.y stays. With a climb of 0.4 and 0.2 cells the limit is 0.6: for p.y = 1.3 and
    // floors at 1.0 and 1.5, the first is taken at distance 0.3, then replaced by 1.5 at 0.2.
    float best = p.y, best_d = sh.s->agent_max_climb + chf.ch;
    for (unsigned i = c.index, end = c.index + unsigned(c.count); i < end; ++i) {
      const float y = chf.bmin[1] + chf.spans[i].y * chf.ch;
      if (std::abs(y - p.y) < best_d) best = y, best_d = std::abs(y - p.y);
    }
    return best;
  };
  for (int li : sh.tile_links[ty * sh.grid.tiles_x + tx]) {
    const NavLink& l = sh.geometry->links[li];
    link_verts.insert(link_verts.end(),
                      {l.start.x, floor_at(l.start), l.start.z, l.end.x, floor_at(l.end), l.end.z});
    link_radii.push_back(l.radius);
    link_flags.push_back(static_cast<unsigned short>(1u << l.area));
    link_areas.push_back(static_cast<unsigned char>(l.area));
    link_dirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    // The index into geometry.links, which ties the Detour connection back to its source link.
    link_ids.push_back(static_cast<unsigned int>(li));
  }
  // Taken only after the loop, since push_back may move the arrays.
  p.offMeshConVerts = link_verts.data();
  p.offMeshConRad = link_radii.data();
  p.offMeshConFlags = link_flags.data();
  p.offMeshConAreas = link_areas.data();
  p.offMeshConDir = link_dirs.data();
  p.offMeshConUserID = link_ids.data();
  p.offMeshConCount = static_cast<int>(link_ids.size());
  // Detour wants the agent sizes in world units, unlike the cell counts in cfg.
  p.walkableHeight = sh.s->agent_height;
  p.walkableRadius = sh.s->agent_radius;
  p.walkableClimb = sh.s->agent_max_climb;
  p.tileX = tx;
  p.tileY = ty;
  p.tileLayer = 0;
  // The polygon mesh's bounds, not cfg's: contour building has already trimmed the border from
  // them.
  rcVcopy(p.bmin, pm.bmin);
  rcVcopy(p.bmax, pm.bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = "Detour refused the tile data";
    return false;
  }
  out.x = tx;
  out.y = ty;
  // Copied into our own vector so that Detour's buffer can go back to Detour's allocator right
  // away.
  out.data.assign(data, data + size);
  dtFree(data);
  polygons += pm.npolys;
  return true;
}

// Bits needed to number v things: 1 gives 0, 5 gives 3, 8 gives 3.
int ilog2_ceil(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// Rejects NaN and infinity explicitly. The two region areas may be negative, as bake_tiles raises
// them to 0.
bool valid_settings(const NavBakeSettings& s) {
  auto pos = [](float v) { return std::isfinite(v) && v > 0.0f; };
  return pos(s.agent_radius) && pos(s.agent_height) && std::isfinite(s.agent_max_climb) &&
         s.agent_max_climb >= 0 && std::isfinite(s.agent_max_slope) && s.agent_max_slope > 0 &&
         s.agent_max_slope < 90 && pos(s.cell_size) && pos(s.cell_height) && s.tile_size >= 16 &&
         s.tile_size <= 1024 && std::isfinite(s.min_region_area) && std::isfinite(s.merge_region_area) &&
         pos(s.max_edge_length) && pos(s.max_edge_error) && std::isfinite(s.detail_sample_distance) &&
         std::isfinite(s.detail_sample_max_error);
}

}  // namespace

// Settings are hashed field by field, so struct padding cannot disturb the key. A new setting must
// be added here, or caches baked with its old value would still be accepted.
uint64_t bake_key(const NavGeometry& geometry, const NavBakeSettings& s) {
  Fnv h;
  h.value(kFormat);
  h.value(uint32_t(DT_NAVMESH_VERSION));
  h.value(geometry.hash());
  for (float f : {s.agent_radius, s.agent_height, s.agent_max_climb, s.agent_max_slope, s.cell_size,
                  s.cell_height, s.min_region_area, s.merge_region_area, s.max_edge_length,
                  s.max_edge_error, s.detail_sample_distance, s.detail_sample_max_error})
    h.value(f);
  h.value(s.tile_size);
  return h.h;
}

// Succeeds as soon as one tile has data: tiles that fail are logged and left out. Returns false
// for bad input, or when no tile is left.
bool bake_tiles(const NavGeometry& geometry, const NavBakeSettings& s, int threads, BakedMesh& out,
                std::string& error) {
  out = {};
  if (!valid_settings(s)) {
    error = "bake settings out of range";
    return false;
  }
  if (geometry.empty()) {
    error = "no geometry";
    return false;
  }
  if (geometry.areas.size() != geometry.triangles.size()) {
    error = fmt::format("{} areas for {} triangles", geometry.areas.size(), geometry.triangles.size());
    return false;
  }
  auto sh = std::make_unique<Shared>();
  sh->geometry = &geometry;
  sh->s = &s;

  // Triangle areas: blocked by area or by slope (faces count from either side).
  const float walkable_y = std::cos(s.agent_max_slope * 3.14159265f / 180.0f);
  const auto& V = geometry.vertices;
  sh->areas.resize(geometry.triangles.size());
  glm::vec3 bmin(INFINITY), bmax(-INFINITY);
  size_t usable = 0;
  for (size_t i = 0; i < geometry.triangles.size(); ++i) {
    const auto& t = geometry.triangles[i];
    // Stays blocked unless the triangle passes each test below, including when its indices or
    // vertices are bad.
    sh->areas[i] = RC_NULL_AREA;
    if (t.x >= V.size() || t.y >= V.size() || t.z >= V.size()) continue;
    glm::vec3 a = V[t.x], b = V[t.y], c = V[t.z];
    glm::vec3 n = glm::cross(b - a, c - a);
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) continue;
    bmin = glm::min(bmin, glm::min(a, glm::min(b, c)));
    bmax = glm::max(bmax, glm::max(a, glm::max(b, c)));
    // Blocked and zero-area triangles count as well and extend the bounds.
    ++usable;
    float len = glm::length(n);
    int area = geometry.areas[i];
    // The ratio is the cosine of the slope. At a limit of 45 degrees it must reach about 0.707, so
    // a face with normal (0, 3, 4), at 3 / 5 = 0.6, is too steep. The length test comes first to
    // avoid dividing by zero.
    if (area != kNavAreaNotWalkable && len > 0.0f && std::abs(n.y) / len >= walkable_y)
      sh->areas[i] = recast_area(area);
  }
  if (usable == 0) {
    error = "no usable triangles";
    return false;
  }

  rcConfig& cfg = sh->base;
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  // Height and radius round up and climb rounds down, so the mesh never promises more room than
  // the agent needs. With 0.25 cells, a height of 1.8 becomes 8 cells and a climb of 0.4 becomes
  // 1.
  cfg.walkableHeight = int(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agent_max_climb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = int(s.max_edge_length / cfg.cs);
  cfg.maxSimplificationError = s.max_edge_error;
  // From world area to a count of cells: 4 square units with 0.5 cells is 16.
  cfg.minRegionArea = int(std::max(0.0f, s.min_region_area) / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = int(std::max(0.0f, s.merge_region_area) / (cfg.cs * cfg.cs));
  // The most vertices Detour allows per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tile_size;
  // Erosion eats walkableRadius cells inward from the edge of the box, so the border must be wider
  // than that to leave the tile itself unharmed.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0 : cfg.cs * s.detail_sample_distance;
  cfg.detailSampleMaxError = cfg.ch * s.detail_sample_max_error;

  Grid& g = sh->grid;
  bmin -= glm::vec3(0.0f, 1.0f, 0.0f);  // room below for the lowest spans
  bmax += glm::vec3(0.0f, s.agent_height, 0.0f);
  bmax.x = std::max(bmax.x, bmin.x + cfg.cs);  // a sliver still gets one column of cells
  bmax.z = std::max(bmax.z, bmin.z + cfg.cs);
  std::memcpy(g.bmin, &bmin.x, sizeof g.bmin);
  std::memcpy(g.bmax, &bmax.x, sizeof g.bmax);
  // Checked in double before rcCalcGridSize turns the extents into ints. The vertical limit keeps
  // span heights within the 16 bits Recast stores them in.
  const double wx = (double(bmax.x) - bmin.x) / cfg.cs, wz = (double(bmax.z) - bmin.z) / cfg.cs;
  if (wx > 1e6 || wz > 1e6 || (double(bmax.y) - bmin.y) / cfg.ch > 60000) {
    error = fmt::format("geometry too large ({:.0f} x {:.0f} x {:.0f} m)", bmax.x - bmin.x,
                        bmax.y - bmin.y, bmax.z - bmin.z);
    return false;
  }
  rcCalcGridSize(g.bmin, g.bmax, cfg.cs, &g.width, &g.height);
  // Rounds up so a partial last tile is kept: 130 cells in tiles of 64 give 3.
  g.tiles_x = (g.width + cfg.tileSize - 1) / cfg.tileSize;
  g.tiles_y = (g.height + cfg.tileSize - 1) / cfg.tileSize;
  g.tile_world = cfg.tileSize * cfg.cs;
  const int tile_count = g.tiles_x * g.tiles_y;
  // 32-bit polygon references: tile bits + polygon bits leave 10 salt bits.
  const int tile_bits = ilog2_ceil(unsigned(tile_count));
  // 100 tiles need 7 bits, leaving 15 for polygons, or 32768 per tile. At least 8 must remain, so
  // 16384 tiles is the most that passes.
  const int poly_bits = std::min(16, 22 - tile_bits);
  if (poly_bits < 8) {
    error = fmt::format("{} tiles are too many: use a larger tile_size", tile_count);
    return false;
  }
  sh->max_polys = 1 << poly_bits;

  // Which triangles and volumes touch which tile (with the border).
  sh->tile_tris.resize(tile_count);
  sh->tile_volumes.resize(tile_count);
  const float pad = cfg.borderSize * cfg.cs;
  // Widens the box by the border, so an item near an edge lands in both tiles. With 16-unit tiles
  // and a pad of 1.5, x from 15 to 15.5 covers floor(13.5 / 16) = 0 to floor(17 / 16) = 1.
  // Clamping keeps the indices inside the grid.
  auto tile_range = [&](float x0, float z0, float x1, float z1, int& ax, int& az, int& bx, int& bz) {
    ax = std::clamp(int(std::floor((x0 - pad - g.bmin[0]) / g.tile_world)), 0, g.tiles_x - 1);
    bx = std::clamp(int(std::floor((x1 + pad - g.bmin[0]) / g.tile_world)), 0, g.tiles_x - 1);
    az = std::clamp(int(std::floor((z0 - pad - g.bmin[2]) / g.tile_world)), 0, g.tiles_y - 1);
    bz = std::clamp(int(std::floor((z1 + pad - g.bmin[2]) / g.tile_world)), 0, g.tiles_y - 1);
  };
  for (size_t i = 0; i < geometry.triangles.size(); ++i) {
    const auto& t = geometry.triangles[i];
    if (t.x >= V.size() || t.y >= V.size() || t.z >= V.size()) continue;
    glm::vec3 a = V[t.x], b = V[t.y], c = V[t.z];
    glm::vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) continue;
    int ax, az, bx, bz;
    tile_range(lo.x, lo.z, hi.x, hi.z, ax, az, bx, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) sh->tile_tris[z * g.tiles_x + x].push_back(int(i));
  }
  for (size_t i = 0; i < geometry.volumes.size(); ++i) {
    const auto& v = geometry.volumes[i];
    if (v.footprint.size() < 3) continue;
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (auto p : v.footprint) lo = glm::min(lo, p), hi = glm::max(hi, p);
    if (!std::isfinite(lo.x + lo.y + hi.x + hi.y)) continue;
    int ax, az, bx, bz;
    tile_range(lo.x, lo.y, hi.x, hi.y, ax, az, bx, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) sh->tile_volumes[z * g.tiles_x + x].push_back(int(i));
  }

  // A link goes into the one tile that holds its start, with no border, so it is not added twice.
  sh->tile_links.resize(tile_count);
  for (size_t i = 0; i < geometry.links.size(); ++i) {
    const auto& l = geometry.links[i];
    const int x = int(std::floor((l.start.x - g.bmin[0]) / g.tile_world));
    const int z = int(std::floor((l.start.z - g.bmin[2]) / g.tile_world));
    if (x < 0 || z < 0 || x >= g.tiles_x || z >= g.tiles_y) continue;  // starts off the map
    sh->tile_links[z * g.tiles_x + x].push_back(int(i));
  }

  // Sized up front, so each worker can fill its own slot without a lock, and the tile order does
  // not depend on thread timing.
  std::vector<BakedTile> tiles(tile_count);
  std::atomic<int> next{0};
  std::atomic<int> polygons{0};
  std::mutex error_mutex;
  std::string first_error;
  int failed = 0;
  auto worker = [&] {
    // fetch_add hands each index to exactly one worker; a worker stops when the indices run out.
    for (int i; (i = next.fetch_add(1)) < tile_count;) {
      std::string err;
      int polys = 0;
      if (!build_tile(*sh, i % g.tiles_x, i / g.tiles_x, tiles[i], polys, err)) {
        std::lock_guard lock(error_mutex);  // the log is for the main thread only
        ++failed;
        if (first_error.empty()) first_error = fmt::format("tile ({}, {}): {}", i % g.tiles_x, i / g.tiles_x, err);
        tiles[i].data.clear();
        polys = 0;
      }
      polygons += polys;
    }
  };
  // hardware_concurrency may return 0 when the count is unknown.
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, std::max(1, tile_count));
  std::vector<std::thread> pool;
  // Starts one thread fewer than asked, because the calling thread works too.
  for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
  // After the joins, the tiles and error state can be read without the lock.
  for (auto& t : pool) t.join();
  if (failed) log::warn("nav: bake: {} tiles left out; the first, {}", failed, first_error);

  for (auto& t : tiles)
    if (!t.data.empty()) out.tiles.push_back(std::move(t));
  out.polygons = polygons;
  std::memcpy(out.params.orig, g.bmin, sizeof g.bmin);
  out.params.tileWidth = g.tile_world;
  out.params.tileHeight = g.tile_world;
  // A power of two matching the tile bits, so 100 tiles give 128. Together with maxPolys it sets
  // how Detour splits its references.
  out.params.maxTiles = 1 << tile_bits;
  out.params.maxPolys = sh->max_polys;
  if (out.tiles.empty()) {
    error = "nothing walkable";
    return false;
  }
  return true;
}

// Returns a mesh the caller must release with dtFreeNavMesh, or null with error set. The baked
// data is left untouched and can be used again.
dtNavMesh* make_nav_mesh(const BakedMesh& baked, std::string& error) {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&baked.params))) {
    dtFreeNavMesh(mesh);
    error = "Detour refused the mesh parameters";
    return nullptr;
  }
  for (const auto& t : baked.tiles) {
    if (t.data.size() < sizeof(dtMeshHeader)) {
      dtFreeNavMesh(mesh);
      error = "tile data too short";
      return nullptr;
    }
    // addTile takes over the buffer on success, through DT_TILE_FREE_DATA, so it must be a copy
    // from Detour's allocator. On failure it is still ours, hence the dtFree below.
    auto* data = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
    std::memcpy(data, t.data.data(), t.data.size());
    if (dtStatusFailed(mesh->addTile(data, int(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      dtFreeNavMesh(mesh);
      error = fmt::format("Detour refused tile ({}, {})", t.x, t.y);
      return nullptr;
    }
  }
  return mesh;
}

// --- Cache files ----------------------------------------------------------
//   magic[8] format:u32 key:u64 params tile_count:u32
//   { x:i32 y:i32 size:u32 bytes }*  checksum:u64 (FNV-1a of all before it)

namespace {
// Writes the raw bytes in the machine's own byte order and layout, so T must be trivially
// copyable.
template <class T>
void put(std::string& s, const T& v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Reads values back in the order put wrote them. It refers to the string without copying it, and
// `at` never passes the end, so the subtraction in get cannot wrap.
struct Reader {
  const std::string& s;
  size_t at = 0;
  template <class T>
  bool get(T& v) {
    if (s.size() - at < sizeof v) return false;
    std::memcpy(&v, s.data() + at, sizeof v);
    at += sizeof v;
    return true;
  }
};
}  // namespace

// Builds the whole file in memory, writes it under a temporary name and renames it into place, so
// a failed write leaves the old cache intact.
bool save_cache(const std::filesystem::path& file, uint64_t key, const BakedMesh& baked,
                std::string& error) {
  std::string s;
  s.append(kMagic, sizeof kMagic);
  put(s, kFormat);
  put(s, key);
  put(s, baked.params);
  put(s, uint32_t(baked.tiles.size()));
  // The polygon count follows the tile count; load_cache reads them in the same order.
  put(s, int32_t(baked.polygons));
  for (auto& t : baked.tiles) {
    put(s, int32_t(t.x));
    put(s, int32_t(t.y));
    put(s, uint32_t(t.data.size()));
    s.append(reinterpret_cast<const char*>(t.data.data()), t.data.size());
  }
  Fnv h;
  h.bytes(s.data(), s.size());
  put(s, h.h);

  std::error_code ec;
  // The result is not checked here: if the directory is missing, the write below fails and reports
  // it.
  std::filesystem::create_directories(file.parent_path(), ec);
  auto tmp = file;
  // The process id keeps two processes from writing the same temporary file. It sits beside the
  // target, so the rename stays within one file system.
  tmp += fmt::format(".tmp-{}", ::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(s.data(), std::streamsize(s.size()));
    // A failed open or a full disk shows up at the latest here, once buffered bytes are pushed
    // out.
    if (!out.flush()) {
      error = fmt::format("cannot write {}", tmp.string());
      out.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // The message is built first because remove overwrites ec.
    error = fmt::format("cannot rename {} to {}: {}", tmp.string(), file.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// A file that cannot be opened returns false with an empty error, which tells a plain cache miss
// from a rejected file. After a false return, out may hold part of the data and must not be used.
bool load_cache(const std::filesystem::path& file, uint64_t key, BakedMesh& out, std::string& error) {
  out = {};
  error.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test also keeps the checksum subtraction below from wrapping.
  if (s.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(s.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a navigation mesh file";
    return false;
  }
  Fnv h;
  h.bytes(s.data(), s.size() - sizeof(uint64_t));
  uint64_t sum = 0;
  std::memcpy(&sum, s.data() + s.size() - sizeof sum, sizeof sum);
  if (sum != h.h) {
    error = "checksum mismatch";
    return false;
  }
  // Drops the checksum so the reader cannot take it for tile data and the final end test is exact.
  s.resize(s.size() - sizeof sum);
  Reader r{s, sizeof kMagic};
  uint32_t format = 0, count = 0;
  uint64_t file_key = 0;
  int32_t polygons = 0;
  if (!r.get(format) || format != kFormat) {
    error = "another format";
    return false;
  }
  if (!r.get(file_key) || file_key != key) {
    error = "baked from other geometry or settings";
    return false;
  }
  if (!r.get(out.params) || !r.get(count) || !r.get(polygons)) {
    error = "truncated header";
    return false;
  }
  out.polygons = polygons;
  for (uint32_t i = 0; i < count; ++i) {
    BakedTile t;
    int32_t x = 0, y = 0;
    uint32_t size = 0;
    // Compares size with the bytes left rather than adding it to the position, and demands room
    // for the header that is copied out below.
    if (!r.get(x) || !r.get(y) || !r.get(size) || s.size() - r.at < size || size < sizeof(dtMeshHeader)) {
      error = "truncated tile";
      return false;
    }
    t.x = x;
    t.y = y;
    t.data.assign(s.data() + r.at, s.data() + r.at + size);
    r.at += size;
    dtMeshHeader header;
    std::memcpy(&header, t.data.data(), sizeof header);
    // The tiles must suit the Detour version built in here, as make_nav_mesh hands these bytes
    // straight to it.
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
      error = "bad tile header";
      return false;
    }
    out.tiles.push_back(std::move(t));
  }
  if (r.at != s.size()) {
    error = "trailing bytes";
    return false;
  }
  return true;
}

}  // namespace eng::nav_detail
