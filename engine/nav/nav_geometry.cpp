/*
 * Gathers triangles, area volumes and links as input for a navigation mesh bake, then measures and
 * hashes them. Grids, boxes, meshes, volumes and links are checked first, and one that fails those
 * checks is logged and changes nothing. New triangles index vertices from the vector's size before
 * the append, and areas gets one entry per triangle, so the two must grow together. The hash reads
 * the vectors as they were filled, so the order of the calls changes it.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/render/mesh_data.h"

namespace eng {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Moves an area out of range to the nearest end: 20 becomes 15, and -3 becomes 0, which is
// Default.
int clamp_area(int area) { return std::clamp(area, 0, kNavAreaCount - 1); }

// A 64-bit hash over raw bytes, eight at a time (the inputs are plain
// floats and integers). Not for adversaries: it keys a cache.
struct Hasher {
  // Must not start at zero: a zero state mixed with zero words would stay zero, and leading zeros
  // would leave no trace.
  uint64_t h = 0x243f6a8885a308d3ull;
  void mix(uint64_t w) {
    // The multiplication carries low bits upwards and the shift folds high bits back down. Both
    // can be undone, so two different states never merge on the same word.
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 31;
  }
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      mix(w);
    }
    // The last 1 to 7 bytes are padded with zeros, and the low byte of the length goes on top. 12
    // bytes mix one full word, then a 4-byte tail with 12 in the top byte.
    uint64_t tail = 0;
    if (n > i) std::memcpy(&tail, b + i, n - i);
    mix(tail ^ (uint64_t(n) << 56));
  }
  template <class T>
  void value(const T& v) {
    // Reads the object as stored, so T must have no padding; 0.0f and -0.0f hash differently.
    bytes(&v, sizeof v);
  }
};

// Convex hull of points (Andrew's monotone chain), counter-clockwise.
std::vector<glm::vec2> convex_hull(std::vector<glm::vec2> p) {
  // The order by x, then y, brings duplicates together for unique() and lets the chains sweep
  // across. Coordinates must be finite, as NaN breaks the ordering that sort() requires.
  std::sort(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<glm::vec2> h(2 * p.size());
  size_t k = 0;
  // Lower chain, left to right. A cross product of zero or less means a right turn or a straight
  // line, so the middle point goes: (0,0), (1,0), (2,0) keeps only the ends.
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Upper chain, back from right to left. The limit t keeps it from popping points of the lower
  // chain.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the first point again, so the last entry is dropped. Points all on one
  // line leave two, which the callers test for.
  h.resize(k - 1);
  return h;
}

}  // namespace

uint32_t nav_area_mask(std::string_view name) {
  if (name == "Default" || name == "Walkable") return 1u << kNavAreaDefault;
  if (name == "Not Walkable") return 0;
  // At least one digit must follow "Area". "Area3" gives 1 << 3 = 8, and "Area1" gives 0 like "Not
  // Walkable".
  if (name.size() > 4 && name.substr(0, 4) == "Area") {
    int n = 0;
    for (char c : name.substr(4)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
      // Tested after each digit, so a long number returns before n can overflow.
      if (n >= kNavAreaCount) return 0;
    }
    return n == kNavAreaNotWalkable ? 0 : 1u << n;
  }
  return 0;
}

void NavGeometry::clear() {
  links.clear();
  vertices.clear();
  triangles.clear();
  areas.clear();
  volumes.clear();
}

void NavGeometry::add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, int area) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  triangles.emplace_back(base, base + 1, base + 2);
  areas.push_back(static_cast<uint8_t>(clamp_area(area)));
}

bool NavGeometry::add_heightfield(const std::vector<float>& heights, int columns, int rows,
                                  float cell_size, glm::vec3 origin, int area) {
  // The cast makes the product size_t, so large grids do not overflow int. Writing !(cell_size >
  // 0) also turns away NaN.
  if (columns < 2 || rows < 2 || static_cast<size_t>(columns) * rows != heights.size() ||
      !(cell_size > 0.0f) || !std::isfinite(cell_size) || !finite(origin)) {
    log::warn("nav: heightfield of {} x {} points ({} heights, cell {}) skipped", columns, rows,
              heights.size(), cell_size);
    return false;
  }
  const auto a = static_cast<uint8_t>(clamp_area(area));
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + heights.size());
  for (int z = 0; z < rows; ++z)
    for (int x = 0; x < columns; ++x)
      vertices.push_back(origin + glm::vec3(x * cell_size, heights[z * columns + x], z * cell_size));
  int dropped = 0;
  triangles.reserve(triangles.size() + 2 * size_t(columns - 1) * (rows - 1));
  for (int z = 0; z + 1 < rows; ++z)
    for (int x = 0; x + 1 < columns; ++x) {
      // With base 10 and 3 columns, the cell at x = 1, z = 0 has the corners 11, 12, 14 and 15.
      uint32_t i00 = base + z * columns + x, i10 = i00 + 1, i01 = i00 + columns, i11 = i01 + 1;
      // One bad corner drops the whole cell. Its vertices stay in the vector, because the indices
      // of other cells count on their places.
      if (!finite(vertices[i00]) || !finite(vertices[i10]) || !finite(vertices[i01]) ||
          !finite(vertices[i11])) {
        ++dropped;
        continue;
      }
      // Counter-clockwise seen from above (+Y).
      triangles.emplace_back(i00, i01, i10);
      triangles.emplace_back(i10, i01, i11);
      areas.insert(areas.end(), {a, a});
    }
  if (dropped) log::warn("nav: heightfield has {} cells with heights that are not finite; left out", dropped);
  return true;
}

bool NavGeometry::add_box(glm::vec3 center, glm::vec3 half, glm::quat rotation, int area) {
  if (!finite(center) || !finite(half) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z) || !std::isfinite(rotation.w) || !(half.x > 0.0f) ||
      !(half.y > 0.0f) || !(half.z > 0.0f) || glm::length(rotation) < 1e-6f) {
    log::warn("nav: box at ({}, {}, {}) of half size ({}, {}, {}) skipped", center.x, center.y,
              center.z, half.x, half.y, half.z);
    return false;
  }
  // A quaternion that is not of unit length would also scale the corners; one near zero length was
  // refused above, as it has no direction to keep.
  rotation = glm::normalize(rotation);
  glm::vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z.
    glm::vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    c[i] = center + rotation * (s * half);
  }
  // Corners run counter-clockwise seen from outside, so the normals point outwards. Reordering
  // them would flip a face.
  static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (auto& f : kFaces) {
    add_triangle(c[f[0]], c[f[1]], c[f[2]], area);
    add_triangle(c[f[0]], c[f[2]], c[f[3]], area);
  }
  if (clamp_area(area) != kNavAreaDefault) {
    NavVolume v;
    // The volume covers the rotated box's full height range and the hull of its eight corners seen
    // from above; an upright box gives four points.
    v.min_y = v.max_y = c[0].y;
    std::vector<glm::vec2> pts;
    for (auto& p : c) {
      pts.emplace_back(p.x, p.z);
      v.min_y = std::min(v.min_y, p.y);
      v.max_y = std::max(v.max_y, p.y);
    }
    v.footprint = convex_hull(std::move(pts));
    v.area = clamp_area(area);
    if (v.footprint.size() >= 3) volumes.push_back(std::move(v));
  }
  return true;
}

bool NavGeometry::add_mesh(const MeshData& mesh, const glm::mat4& m, int area) {
  if (mesh.indices.size() < 3) {
    log::warn("nav: mesh '{}' has no triangles; skipped", mesh.name);
    return false;
  }
  const auto a = static_cast<uint8_t>(clamp_area(area));
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + mesh.vertices.size());
  // Every vertex is appended, even a bad one, so that base plus a mesh index finds the right one.
  // The matrix is taken as affine: w is dropped.
  for (auto& v : mesh.vertices) vertices.push_back(glm::vec3(m * glm::vec4(v.position, 1.0f)));
  const size_t n = mesh.vertices.size();
  int bad = 0, added = 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
    // The index tests come first and guard the vertex reads after them. Indices left over after
    // the last whole triple are ignored.
    if (i0 >= n || i1 >= n || i2 >= n || !finite(vertices[base + i0]) ||
        !finite(vertices[base + i1]) || !finite(vertices[base + i2])) {
      ++bad;
      continue;
    }
    triangles.emplace_back(base + i0, base + i1, base + i2);
    areas.push_back(a);
    ++added;
  }
  if (bad) log::warn("nav: mesh '{}': {} bad triangles left out", mesh.name, bad);
  return added > 0;
}

void NavGeometry::add_volume(NavVolume volume) {
  bool ok = std::isfinite(volume.min_y) && std::isfinite(volume.max_y) && volume.min_y <= volume.max_y;
  for (auto p : volume.footprint) ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
  // Runs only on finite points, which the sort in convex_hull() needs. Repeated points collapse,
  // so four copies of one point leave one and the volume is skipped.
  if (ok) volume.footprint = convex_hull(std::move(volume.footprint));
  if (!ok || volume.footprint.size() < 3) {
    log::warn("nav: area volume with {} footprint points skipped", volume.footprint.size());
    return;
  }
  volume.area = clamp_area(volume.area);
  volumes.push_back(std::move(volume));
}

bool NavGeometry::add_link(NavLink link) {
  // A link nobody may walk is refused rather than stored. An area of 40 is accepted and becomes
  // 15.
  if (!finite(link.start) || !finite(link.end) || !std::isfinite(link.radius) || !(link.radius > 0.0f) ||
      clamp_area(link.area) == kNavAreaNotWalkable) {
    log::warn("nav: link from ({}, {}, {}) to ({}, {}, {}) of radius {} skipped", link.start.x,
              link.start.y, link.start.z, link.end.x, link.end.y, link.end.z, link.radius);
    return false;
  }
  link.area = clamp_area(link.area);
  links.push_back(link);
  return true;
}

void NavGeometry::bounds(glm::vec3& min, glm::vec3& max) const {
  if (vertices.empty()) {
    min = max = glm::vec3(0.0f);
    return;
  }
  min = glm::vec3(INFINITY);
  max = glm::vec3(-INFINITY);
  for (auto& v : vertices) {
    if (!finite(v)) continue;
    min = glm::min(min, v);
    max = glm::max(max, v);
  }
  // With no finite vertex, min is still infinite, and the bounds fall back to zero as for empty
  // geometry.
  if (!finite(min)) min = max = glm::vec3(0.0f);
}

uint64_t NavGeometry::hash() const {
  Hasher h;
  // Counts go in ahead of their arrays, so moving data from one array to the next changes the
  // hash. The areas need none, having one entry per triangle.
  h.value(vertices.size());
  h.bytes(vertices.data(), vertices.size() * sizeof(glm::vec3));
  h.value(triangles.size());
  h.bytes(triangles.data(), triangles.size() * sizeof(glm::uvec3));
  h.bytes(areas.data(), areas.size());
  h.value(volumes.size());
  for (auto& v : volumes) {
    h.value(v.footprint.size());
    h.bytes(v.footprint.data(), v.footprint.size() * sizeof(glm::vec2));
    h.value(v.min_y);
    h.value(v.max_y);
    h.value(v.area);
  }
  h.value(links.size());
  // Links are hashed field by field, since the struct may hold padding after the bool whose bytes
  // are not defined.
  for (auto& l : links) {
    h.value(l.start);
    h.value(l.end);
    h.value(l.radius);
    h.value(l.bidirectional);
    h.value(l.area);
  }
  return h.h;
}

}  // namespace eng
