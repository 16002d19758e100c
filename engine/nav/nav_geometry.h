// What the navigation mesh is baked from: triangles with an area each, and
// volumes that repaint the walkable surface inside them (an obstacle's
// footprint, a patch of mud).
//
// Areas: 0 is "Default" (walkable), 1 is "Not Walkable", 2 to 15 are other
// walkable areas a game may name and mask. An area mask has bit N set for
// area N; kNavAllAreas takes every walkable area.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

struct MeshData;

inline constexpr int kNavAreaDefault = 0;
inline constexpr int kNavAreaNotWalkable = 1;
inline constexpr int kNavAreaCount = 16;
inline constexpr uint32_t kNavAllAreas = 0xffffu & ~(1u << kNavAreaNotWalkable);

// The mask of one area by name: "Default", "Not Walkable" (0: nothing walks
// there) or "AreaN". Unknown names give 0.
uint32_t nav_area_mask(std::string_view name);

// A prism standing on a convex footprint in the XZ plane: every walkable
// cell inside it, between min_y and max_y, takes `area`.
struct NavVolume {
  std::vector<glm::vec2> footprint;  // x, z; counter-clockwise or not
  float min_y = 0.0f;
  float max_y = 0.0f;
  int area = kNavAreaNotWalkable;
};

// A jump, a ladder, a gap a deer leaps: agents may go from `start` to `end`
// (and back when bidirectional) though no surface joins them. Each end must
// lie within `radius` of the mesh.
struct NavLink {
  glm::vec3 start{0.0f};
  glm::vec3 end{0.0f};
  float radius = 0.5f;
  bool bidirectional = true;
  int area = kNavAreaDefault;
};

class NavGeometry {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<glm::uvec3> triangles;
  std::vector<uint8_t> areas;  // one per triangle
  std::vector<NavVolume> volumes;
  std::vector<NavLink> links;

  bool empty() const { return triangles.empty(); }
  void clear();

  // One triangle; its area is clamped into [0, kNavAreaCount).
  void add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, int area = kNavAreaDefault);

  // A terrain: heights[z * columns + x] is the height of the grid point at
  // origin + (x * cell_size, 0, z * cell_size). Needs at least 2 x 2 points;
  // points that are not finite drop the cells around them. Returns false
  // (with a warning) when the grid cannot be used.
  bool add_heightfield(const std::vector<float>& heights, int columns, int rows, float cell_size,
                       glm::vec3 origin = glm::vec3(0.0f), int area = kNavAreaDefault);

  // A box (its six faces) and, for a box of another area than Default, a
  // volume over its footprint so that the ground inside it takes that area
  // too. A box with a zero or negative size, or a pose that is not finite,
  // is skipped with a warning (false).
  bool add_box(glm::vec3 center, glm::vec3 half_extents, glm::quat rotation = glm::quat(1, 0, 0, 0),
               int area = kNavAreaNotWalkable);

  // A mesh placed by a local-to-world matrix. Triangles with an index out of
  // range or a vertex that is not finite are skipped (one warning).
  bool add_mesh(const MeshData& mesh, const glm::mat4& local_to_world, int area = kNavAreaDefault);

  void add_volume(NavVolume volume);
  // False (with a warning) for ends that are not finite or a radius that is not positive.
  bool add_link(NavLink link);

  // Axis-aligned bounds of the vertices (zero when empty).
  void bounds(glm::vec3& min, glm::vec3& max) const;

  // A content hash (vertices, triangles, areas, volumes), stable across runs.
  uint64_t hash() const;
};

}  // namespace eng
