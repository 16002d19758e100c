// Private to engine/nav: Recast tile baking and the on-disk cache. Includes
// Detour; public headers never include this one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"

namespace eng::nav_detail {

struct BakedTile {
  int x = 0, y = 0;
  std::vector<unsigned char> data;  // dtCreateNavMeshData output
};

struct BakedMesh {
  dtNavMeshParams params{};
  std::vector<BakedTile> tiles;
  int polygons = 0;
};

// Cache key of a bake: the geometry, the settings and the data format.
uint64_t bake_key(const NavGeometry& geometry, const NavBakeSettings& settings);

// Bakes every tile (on `threads` threads). False with `error` set when the
// geometry cannot give a mesh at all.
bool bake_tiles(const NavGeometry& geometry, const NavBakeSettings& settings, int threads,
                BakedMesh& out, std::string& error);

// A navigation mesh owning copies of the tiles; null (with `error`) when
// Detour refuses them.
dtNavMesh* make_nav_mesh(const BakedMesh& baked, std::string& error);

bool save_cache(const std::filesystem::path& file, uint64_t key, const BakedMesh& baked,
                std::string& error);
// False with `error` when the file is missing (error empty), damaged or for
// another key.
bool load_cache(const std::filesystem::path& file, uint64_t key, BakedMesh& out,
                std::string& error);

}  // namespace eng::nav_detail
