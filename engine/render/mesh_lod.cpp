#include "engine/render/mesh_lod.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

namespace {

struct Cluster {
  glm::dvec3 sum{0.0};
  glm::vec3 normal{0.0f};  // area-weighted, of the triangles touching it
  int count = 0;
  uint32_t pick = UINT32_MAX;
  float score = INFINITY;
};

uint64_t cube_key(glm::vec3 p, float cell) {
  // Copies of one corner computed two ways (a seam's first and last
  // column) differ in their last bits: rounded to a thousandth of a cell
  // first, they cannot fall on either side of a cube's wall.
  const double snap = cell * 1e-3;
  // 21 bits a side is two million cells: far beyond any mesh at its coarsest.
  auto axis = [cell, snap](float v) {
    double snapped = std::round(static_cast<double>(v) / snap) * snap;
    return static_cast<uint64_t>(static_cast<int64_t>(std::floor(snapped / cell)) + (1 << 20)) &
           0x1fffff;
  };
  return axis(p.x) | axis(p.y) << 21 | axis(p.z) << 42;
}

}  // namespace

std::vector<uint32_t> cluster_triangles(std::span<const MeshVertex> vertices,
                                        std::span<const uint32_t> triangles, float cell) {
  const size_t n = triangles.size() / 3 * 3;
  if (!(cell > 0.0f) || !std::isfinite(cell)) return {triangles.begin(), triangles.begin() + n};
  std::unordered_map<uint64_t, uint32_t> cube_of_key;
  cube_of_key.reserve(vertices.size());
  std::vector<Cluster> clusters;
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> cluster_of(vertices.size(), kNone);  // by vertex
  auto cluster = [&](uint32_t v) {
    uint32_t& mine = cluster_of[v];
    if (mine == kNone) {
      auto [c, made] = cube_of_key.try_emplace(cube_key(vertices[v].position, cell),
                                               static_cast<uint32_t>(clusters.size()));
      if (made) clusters.emplace_back();
      mine = c->second;
      Cluster& k = clusters[mine];
      k.sum += glm::dvec3(vertices[v].position);
      ++k.count;
    }
    return mine;
  };
  // Triangles naming a vertex that is not there are left out.
  auto whole = [&](size_t t) {
    return triangles[t] < vertices.size() && triangles[t + 1] < vertices.size() &&
           triangles[t + 2] < vertices.size();
  };
  for (size_t t = 0; t < n; t += 3) {
    if (!whole(t)) continue;
    const glm::vec3 &a = vertices[triangles[t]].position, &b = vertices[triangles[t + 1]].position,
                    &c = vertices[triangles[t + 2]].position;
    glm::vec3 area = glm::cross(c - a, b - a);  // outward, twice the area
    for (size_t k = 0; k < 3; ++k) clusters[cluster(triangles[t + k])].normal += area;
  }
  // Each cube's stand-in: near its mean, facing its way.
  for (uint32_t v = 0; v < cluster_of.size(); ++v) {
    if (cluster_of[v] == kNone) continue;
    Cluster& k = clusters[cluster_of[v]];
    glm::vec3 mean(k.sum / static_cast<double>(k.count));
    glm::vec3 d = vertices[v].position - mean;
    float facing = glm::length(k.normal) > 0.0f
                       ? glm::dot(vertices[v].normal, glm::normalize(k.normal))
                       : 0.0f;
    float score = glm::dot(d, d) / (cell * cell) - 0.25f * facing;
    if (score < k.score || (score == k.score && v < k.pick)) k.score = score, k.pick = v;
  }
  std::vector<uint32_t> out;
  std::unordered_set<uint64_t> seen;
  seen.reserve(n / 3);
  const bool exact_keys = clusters.size() < (1u << 21);
  for (size_t t = 0; t < n; t += 3) {
    if (!whole(t)) continue;
    std::array<uint32_t, 3> c{cluster_of[triangles[t]], cluster_of[triangles[t + 1]],
                              cluster_of[triangles[t + 2]]};
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
    // The same three cubes in the same turn are the same triangle.
    size_t lo = c[0] < c[1] ? (c[0] < c[2] ? 0 : 2) : (c[1] < c[2] ? 1 : 2);
    std::array<uint32_t, 3> r{c[lo], c[(lo + 1) % 3], c[(lo + 2) % 3]};
    if (exact_keys) {
      uint64_t key = r[0] | static_cast<uint64_t>(r[1]) << 21 | static_cast<uint64_t>(r[2]) << 42;
      if (!seen.insert(key).second) continue;
    }
    for (uint32_t k : c) out.push_back(clusters[k].pick);
  }
  return out;
}

}  // namespace eng
