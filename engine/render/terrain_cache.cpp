/*
 * Turns a terrain's trees and grass tufts into instance lists for drawing, and keeps them until
 * the terrain changes. cache_for compares the terrain's version counters and position with those
 * of the last build and, if one differs, rebuilds everything: a set per drawable prototype, a
 * model matrix and bounding sphere per tree or tuft. sort_into_cells then groups each set by
 * ground square, so that a square can be judged as a whole. A set's instances and spheres run in
 * parallel and must be reordered together.
 */
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/renderer_impl.h"
#include "engine/render/terrain_lod.h"

namespace eng {

using namespace render;

// Sorts a set's instances by the square of side `size` their centre
// stands in (keeping each tuft's rank from its place in the terrain's
// list) and gives each square its range and bounding sphere.
void Renderer::Impl::sort_into_cells(TerrainCache::Set& s, float size) {
  const size_t n = s.instances.size();
  s.cells.clear();
  s.ranks.clear();
  if (n == 0) return;
  auto key = [&](size_t i) {
    // floor rather than a plain cast, which would round -0.5 and 0.5 both to 0 and merge the
    // squares on either side of the axis.
    const float x = std::floor(s.spheres[i].x / size), z = std::floor(s.spheres[i].z / size);
    // Far outside any map only if the numbers are: clamped, still sorted.
    return std::pair<int, int>(static_cast<int>(std::clamp(z, -1e6f, 1e6f)),
                               static_cast<int>(std::clamp(x, -1e6f, 1e6f)));
  };
  std::vector<uint32_t> order(n);
  std::vector<std::pair<int, int>> keys(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i), keys[i] = key(i);
  // Stable, so instances within a square stay in list order. Only the indices move here; keys
  // keeps its first order and is read through them.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<InstanceData> instances(n);
  std::vector<glm::vec4> spheres(n);
  if (s.grass) s.ranks.resize(n);
  for (size_t i = 0; i < n; ++i) {
    instances[i] = s.instances[order[i]];
    spheres[i] = s.spheres[order[i]];
    // Ranked by the index before sorting, so that the thinning does not follow the squares. Sets
    // other than grass leave ranks empty.
    if (s.grass) s.ranks[i] = DetailFade::rank(order[i]);
  }
  s.instances = std::move(instances);
  s.spheres = std::move(spheres);
  // Equal keys now stand together, so each run of them is one square, stored as begin up to but
  // not including end.
  for (size_t begin = 0; begin < n;) {
    size_t end = begin + 1;
    while (end < n && keys[order[end]] == keys[order[begin]]) ++end;
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (size_t i = begin; i < end; ++i) {
      lo = glm::min(lo, glm::vec3(s.spheres[i]) - s.spheres[i].w);
      hi = glm::max(hi, glm::vec3(s.spheres[i]) + s.spheres[i].w);
    }
    // The centre of the box around all the spheres, from which the radius reaches the furthest
    // one's far side. Two spheres of radius 1 at x = 0 and x = 10 give a centre at 5 and a radius
    // of 6.
    const glm::vec3 centre = (lo + hi) * 0.5f;
    float radius = 0.0f;
    for (size_t i = begin; i < end; ++i)
      radius = std::max(radius, glm::length(glm::vec3(s.spheres[i]) - centre) + s.spheres[i].w);
    s.cells.push_back(
        {glm::vec4(centre, radius), static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
    begin = end;
  }
}

// Matches on address and instance id together, since a new terrain can be given the address of a
// destroyed one; the old entry at that address is then dropped. Treat the returned reference as
// short-lived, as later calls may add or erase entries.
Renderer::Impl::TerrainCache& Renderer::Impl::cache_for(const Terrain& t) {
  TerrainCache* c = nullptr;
  for (auto& tc : terrain_caches)
    if (tc.terrain == &t && tc.id == t.instance_id()) c = &tc;
  if (!c) {
    std::erase_if(terrain_caches, [&](const TerrainCache& old) { return old.terrain == &t; });
    terrain_caches.push_back({});
    c = &terrain_caches.back();
    c->terrain = &t;
    c->id = t.instance_id();
  }
  // Only the position is taken: a rotation or scale on the object does not reach its trees and
  // grass.
  glm::mat4 origin = glm::translate(glm::mat4(1.0f), t.transform().position());
  // The ground version counts as well, because every instance stands at a height read from the
  // ground.
  if (c->trees == t.trees_version() && c->details == t.details_version() &&
      c->ground == t.ground_version() && c->origin == origin)
    return *c;
  c->trees = t.trees_version(), c->details = t.details_version(), c->ground = t.ground_version();
  c->origin = origin;
  c->sets.clear();
  // Hands back an index, not a reference, because sets goes on growing as prototypes are added.
  auto add_set = [&](std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                     float distance) {
    TerrainCache::Set& s = c->sets.emplace_back();
    s.mesh = std::move(mesh), s.materials = std::move(mats), s.distance = distance;
    return c->sets.size() - 1;
  };
  // SIZE_MAX marks a prototype without a mesh, whose trees are skipped below. Mesh, none, mesh
  // becomes 0, SIZE_MAX, 1.
  std::vector<size_t> tree_set(t.tree_prototypes().size(), SIZE_MAX);
  for (size_t i = 0; i < t.tree_prototypes().size(); ++i)
    if (const TreePrototype& proto = t.tree_prototypes()[i]; proto.mesh) {
      tree_set[i] = add_set(proto.mesh, proto.materials, t.tree_distance);
      c->sets[tree_set[i]].far_mesh = proto.far_mesh;
      c->sets[tree_set[i]].far_distance = proto.far_distance;
    }
  for (const TreeInstance& tree : t.trees()) {
    if (tree.prototype < 0 || static_cast<size_t>(tree.prototype) >= tree_set.size()) continue;
    size_t s = tree_set[static_cast<size_t>(tree.prototype)];
    if (s == SIZE_MAX) continue;
    glm::vec3 p{tree.position.x, t.height_at(tree.position.x, tree.position.y), tree.position.y};
    glm::mat4 m = glm::translate(origin, p);
    m = glm::rotate(m, glm::radians(tree.yaw), glm::vec3(0, 1, 0));
    // Each call multiplies on the right, so a vertex is scaled first, then turned, then moved into
    // place. A zero, negative or non-finite scale falls back to 1.
    m = glm::scale(m, glm::vec3(std::isfinite(tree.scale) && tree.scale > 0 ? tree.scale : 1.0f));
    c->sets[s].instances.push_back({m, glm::vec4(1.0f)});
  }
  std::vector<size_t> detail_set(t.detail_prototypes().size(), SIZE_MAX);
  for (size_t i = 0; i < t.detail_prototypes().size(); ++i) {
    // A copy for each prototype, so setting its texture leaves the shared material and the other
    // prototypes alone.
    auto mat = std::make_shared<Material>(*grass_material);
    if (auto& tex = t.detail_prototypes()[i].texture) mat->set_main_texture(tex);
    detail_set[i] = add_set(grass, {mat}, t.detail_distance);
    c->sets[detail_set[i]].grass = true;
  }
  for (const DetailInstance& g : t.details()) {
    // No SIZE_MAX check is needed as for trees, since every detail prototype got a set.
    if (g.prototype < 0 || static_cast<size_t>(g.prototype) >= detail_set.size()) continue;
    const DetailPrototype& proto = t.detail_prototypes()[static_cast<size_t>(g.prototype)];
    float k = std::clamp(g.size, 0.0f, 1.0f);
    // Widths 0.5 to 1.5 with a size of 0.25 give 0.75.
    float w = proto.min_width + (proto.max_width - proto.min_width) * k;
    float h = proto.min_height + (proto.max_height - proto.min_height) * k;
    glm::vec3 p{g.position.x, t.height_at(g.position.x, g.position.y), g.position.y};
    glm::mat4 m = glm::translate(origin, p);
    // An angle in radians made from the position, so a tuft faces the same way after each rebuild.
    m = glm::rotate(m, g.position.x * 12.9898f + g.position.y * 78.233f, glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(w, h, w));
    Color col = Color::lerp(proto.healthy, proto.dry, g.dryness);
    c->sets[detail_set[static_cast<size_t>(g.prototype)]].instances.push_back({m, col.to_vec4()});
  }
  for (auto& s : c->sets) {
    s.spheres.reserve(s.instances.size());
    // Tufts are scaled unevenly (w, h, w), so the radius goes by max_scale to keep the whole mesh
    // inside.
    for (auto& inst : s.instances)
      s.spheres.emplace_back(glm::vec3(inst.model * glm::vec4(s.mesh->bounds_center(), 1.0f)),
                             s.mesh->bounds_radius() * max_scale(inst.model));
    sort_into_cells(s, s.grass ? kGrassCell : kTreeCell);
  }
  return *c;
}

}  // namespace eng
